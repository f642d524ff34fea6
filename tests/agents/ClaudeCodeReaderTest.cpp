/*
 * Checks how ClaudeCodeReader sorts single transcript lines into a record to count, a line with
 * nothing to count, or one it does not understand. Each line goes through parse(), which hands it
 * to a new reader with a shared context, and the answer is compared with a LineResult built by
 * record(), other() or unknown(). One test feeds in deeply nested JSON, and the last checks the
 * folder and file name rules without parsing anything.
 */
#include "agents/ClaudeCodeReader.h"

#include "TranscriptFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrovan {
namespace {

using testing::at;

// No expected id below contains this key or the number 120: ids come from the message id and
// request id alone, so the context leaves no trace in them.
const LineContext context{ReadState::key("session.jsonl"), 120};

// A new reader for each call keeps a case from depending on a line parsed before it.
LineResult parse(const std::string& line) {
    return ClaudeCodeReader().parse(line, context);
}

LineResult record(std::string id, const char* timestamp, std::int64_t output) {
    return LineResult::record(TokenRecord{std::move(id), at(timestamp), output});
}

// Brackets are balanced, so nested(3) is "[[[]]]", which is valid JSON, and only its depth can be
// a reason to refuse it. The depth must not be negative, as the cast would turn it into a huge
// length.
std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

TEST(ClaudeCodeReaderTest, HostileNestingIsRefusedWithoutExhaustingTheStack) {
    // Left open after "x" so that a nested value and one "}" complete the object. All the parts of
    // a good reply come before "x", a key the reader has no use for.
    const std::string head =
        R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","message":{"id":"m1","usage":{"output_tokens":4}},"x":)";
    EXPECT_EQ(parse(head + nested(100) + "}"), record("m1|", "2026-03-01T10:00:00Z", 4));
    // The reply's own fields are the same as above, yet the whole line is refused: no record is
    // kept from the part before the deep value.
    EXPECT_EQ(parse(head + nested(50000) + "}"), LineResult::unknown());
}

// An expected id is the message id, a bar, then the request id: "m1" and "r1" give "m1|r1". A
// missing or null request id leaves "m1|", but a missing message id makes the line unknown.
TEST(ClaudeCodeReaderTest, TurnsRepliesIntoRecords) {
    struct Case {
        std::string line;
        LineResult expected;
    };
    // Two different counts, so a reader that took or added the input tokens would give 10 or 52
    // instead of 42.
    const std::string usage = R"("usage":{"input_tokens":10,"output_tokens":42})";
    // Output counts must be whole and fit 64 signed bits: 7.0 is read as 7 and -3 is kept, while
    // 4.5, the text "42" and 9223372036854775808, one above the largest value, are unknown. Each
    // line mentions usage somewhere, if only as text, so the word alone must not yield a record.
    const Case cases[] = {
        {R"({"type":"assistant","timestamp":"2026-03-01T10:00:00.123Z","requestId":"r1","message":{"id":"m1",)" +
             usage + "}}",
         record("m1|r1", "2026-03-01T10:00:00.123Z", 42)},
        // No request id: the id ends in the bar; other keys in any order are ignored.
        {R"({"message":{"content":[{"type":"text","text":"hi \"usage\""}],"id":"m1",)" + usage +
             R"(},"uuid":"u","timestamp":"2026-03-01T10:00:00Z","type":"assistant"})",
         record("m1|", "2026-03-01T10:00:00Z", 42)},
        {R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","requestId":"r2","message":{"id":"m1",)" + usage +
             "}}",
         record("m1|r2", "2026-03-01T10:00:00Z", 42)},
        {R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","requestId":null,"message":{"id":"m1","usage":{"output_tokens":0}}})",
         record("m1|", "2026-03-01T10:00:00Z", 0)},
        // Keys and texts are read as their escapes spell them.
        {R"({"\u0074ype":"assistant","timestamp":"2026-03-01T10:00:00Z","requestId":"r\"1\"","message":{"id":"m\u0031",)" +
             usage + "}}",
         record("m1|r\"1\"", "2026-03-01T10:00:00Z", 42)},
        {R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","message":{"id":"m1","usage":{"output_tokens":7.0}}})",
         record("m1|", "2026-03-01T10:00:00Z", 7)},
        {R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","message":{"id":"m1","usage":{"output_tokens":-3}}})",
         record("m1|", "2026-03-01T10:00:00Z", -3)},

        // Replies that lack a part, or carry a bad one, are not understood.
        {R"({"type":"assistant","requestId":"r1","message":{"id":"m1",)" + usage + "}}", LineResult::unknown()},
        {R"({"type":"assistant","timestamp":"yesterday","message":{"id":"m1",)" + usage + "}}", LineResult::unknown()},
        {R"({"type":"assistant","timestamp":"2026-03-01","message":{"id":"m1",)" + usage + "}}", LineResult::unknown()},
        {R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","message":null,"usage":1})", LineResult::unknown()},
        {R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","message":{)" + usage + "}}", LineResult::unknown()},
        {R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","message":{"id":"m1","usage":{}}})",
         LineResult::unknown()},
        {R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","message":{"id":"m1","usage":{"output_tokens":"42"}}})",
         LineResult::unknown()},
        {R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","message":{"id":"m1","usage":{"output_tokens":4.5}}})",
         LineResult::unknown()},
        {R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","message":{"id":"m1","usage":{"output_tokens":9223372036854775808}}})",
         LineResult::unknown()},
        {R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","message":{"id":7,)" + usage + "}}",
         LineResult::unknown()},
        {R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","message":"text","usage":1})",
         LineResult::unknown()},
        // Strict: a known key of the wrong type spoils the line, whatever else it holds.
        {R"({"type":1,"usage":{}})", LineResult::unknown()},
        {R"({"type":"user","timestamp":5,"message":{"usage":null}})", LineResult::unknown()},
        {R"({"usage":{"output_tokens":1}})", LineResult::unknown()},
        // Not JSON, not an object, broken inside a value no one reads, or followed by more.
        {R"({"type":"assistant","usage")", LineResult::unknown()},
        {R"(["usage"])", LineResult::unknown()},
        {R"({"type":"user","usage":[tru]})", LineResult::unknown()},
        {R"({"type":"user","message":{"usage":null}} {})", LineResult::unknown()},
        {"{\"type\":\"user\",\"usage\":\"\xff\"}", LineResult::unknown()},
        {R"({"type":"user","usage":"bad \q escape"})", LineResult::unknown()},
        {R"({"type":"user","usage":"short \u12"})", LineResult::unknown()},
        {R"({"type":"user","usage":{},"\ud800":1})", LineResult::unknown()},
        {R"({"type":"user","usage":["\u00e9 \" \\ \/ \n fine"]})", LineResult::other()},

        // Other lines carry nothing to count, unless they report output tokens.
        {R"({"type":"user","message":{"role":"user","content":"\"usage\""}})", LineResult::other()},
        {R"({"type":"summary","summary":"about \"usage\""})", LineResult::other()},
        {R"({"type":"user","message":{"usage":{"input_tokens":3}}})", LineResult::other()},
        {R"({"type":"user","message":{"usage":null}})", LineResult::other()},
        {R"({"type":"progress","message":{"id":"m1",)" + usage + "}}", LineResult::unknown()},
    };
    // EXPECT_EQ carries on after a failure, and the printed line tells which case broke.
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.line), c.expected) << c.line;
    }
}

TEST(ClaudeCodeReaderTest, KnowsItsFolderAndFiles) {
    const ClaudeCodeReader reader;
    EXPECT_EQ(reader.agent(), Agent::claudeCode);
    EXPECT_EQ(reader.requiredSubfolder(), "projects");
    // Neither the depth of the folders nor a leading dot matters; the ending decides, and it must
    // be the very last part of the name.
    EXPECT_TRUE(reader.isLogFile("projects/-home-me-app/5c1d.jsonl"));
    EXPECT_TRUE(reader.isLogFile("projects/a/b/c/.hidden.jsonl"));
    EXPECT_FALSE(reader.isLogFile("projects/a/5c1d.jsonl.bak"));
    EXPECT_FALSE(reader.isLogFile("projects/a/5c1d.json"));
}

}  // namespace
}  // namespace kestrovan
