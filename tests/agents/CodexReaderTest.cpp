/*
 * Checks how CodexReader reads two kinds of usage line, token_count events and token_usage_record
 * lines, and which id each record gets. The lines are parsed one at a time against a shared
 * context, whose key and number show up in the ids of records that have no id of their own.
 * Further tests cover deeply nested JSON and the rules for folders and file names.
 */
#include "agents/CodexReader.h"

#include "TranscriptFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrovan {
namespace {

using testing::at;

// Must stay above codexContext, which is built from it: globals in one source file are initialised
// from top to bottom. The expected ids reuse it, so they hold whatever text the key has.
const std::string K = ReadState::key("rollout-a.jsonl");
// The 120 reappears in fallback ids, as in K + "|@120".
const LineContext codexContext{K, 120};

LineResult parseCodexLine(const std::string& line) {
    return CodexReader().parse(line, codexContext);
}

// The time is fixed and must match the one in event() and in the table's own lines, or every
// expected record would differ.
LineResult record(std::string id, std::int64_t output) {
    return LineResult::record(TokenRecord{std::move(id), at("2026-03-01T10:00:00.5Z"), output});
}

// The payload is pasted in as raw JSON, so it must be a complete value with its own braces or
// quotes.
std::string event(const std::string& payload) {
    return R"({"timestamp":"2026-03-01T10:00:00.5Z","type":"event_msg","payload":)" + payload + "}";
}

// A usage record takes its id from "id", then "response_id", then "request_id", and falls back to
// K + "|@120". A value of the wrong type is passed over: "id":5 with "request_id":"q" gives "q".
// The payload's own fields win over the outer ones, so "inner" beats "top", but an empty payload
// lets the outer id and count through.
TEST(CodexReaderTest, TurnsTokenCountsAndUsageRecordsIntoRecords) {
    struct Case {
        std::string line;
        LineResult expected;
    };
    // The 300 here is what gets counted; without this part a token_count event that has info is
    // unknown, even if a total is present.
    const std::string last = R"("last_token_usage":{"input_tokens":4000,"output_tokens":300,"total_tokens":4300})";
    // Only total_tokens is used, and only to name the record: 5120 gives K + "|t5120". The 900
    // differs from 300 so that counting the running total would show up as a failure.
    const std::string total = R"("total_token_usage":{"output_tokens":900,"total_tokens":5120})";
    // For token_count events, a null info is an ordinary line with nothing to count, while a
    // missing info or one that is text is unknown. The word token_count in a message, a note or a
    // bare text payload does not make a line an event.
    const Case cases[] = {
        {event(R"({"type":"token_count","info":{)" + total + "," + last + "}}"), record(K + "|t5120", 300)},
        {event(R"({"type":"token_count","info":{)" + last + "}}"), record(K + "|@120", 300)},
        {event(R"({"type":"token_count","info":{"total_token_usage":{"total_tokens":-5},)" + last + "}}"),
         record(K + "|t-5", 300)},
        // Tolerant: a value of the wrong type counts as absent.
        {event(R"({"type":"token_count","info":{"total_token_usage":"lots",)" + last + R"(},"rate_limits":7})"),
         record(K + "|@120", 300)},
        {event(R"({"type":"token_count","info":null})"), LineResult::other()},
        {event(R"({"type":"token_count"})"), LineResult::unknown()},
        {event(R"({"type":"token_count","info":"soon"})"), LineResult::unknown()},
        {event(R"({"type":"token_count","info":{)" + total + "}}"), LineResult::unknown()},
        {event(R"({"type":"token_count","info":{"last_token_usage":{"output_tokens":"300"}}})"), LineResult::unknown()},
        {R"({"type":"event_msg","payload":{"type":"token_count","info":{)" + last + "}}}", LineResult::unknown()},
        {event(R"({"type":"agent_message","message":"token_count"})"), LineResult::other()},
        {event(R"({"info":{)" + last + "}}"), LineResult::other()},
        {R"({"timestamp":"2026-03-01T10:00:00.5Z","type":"event_msg","note":"token_count"})", LineResult::other()},
        {event(R"("token_count")"), LineResult::other()},

        {R"({"timestamp":"2026-03-01T10:00:00.5Z","type":"token_usage_record","response_id":"r9","output_tokens":7})",
         record("r9", 7)},
        {R"({"timestamp":"2026-03-01T10:00:00.5Z","type":"token_usage_record","response_id":"r9","usage":{"output_tokens":7}})",
         record("r9", 7)},
        {R"({"timestamp":"2026-03-01T10:00:00.5Z","type":"token_usage_record","request_id":"q","response_id":"r9","token_usage":{"output_tokens":7}})",
         record("r9", 7)},
        {R"({"timestamp":"2026-03-01T10:00:00.5Z","type":"token_usage_record","id":"i","response_id":"r9","output_tokens":7})",
         record("i", 7)},
        {R"({"timestamp":"2026-03-01T10:00:00.5Z","type":"token_usage_record","id":5,"request_id":"q","output_tokens":7})",
         record("q", 7)},
        {R"({"timestamp":"2026-03-01T10:00:00.5Z","type":"response_item","id":"top","payload":{"type":"token_usage_record","id":"inner","output_tokens":7}})",
         record("inner", 7)},
        {R"({"timestamp":"2026-03-01T10:00:00.5Z","type":"response_item","id":"top","output_tokens":8,"payload":{"type":"token_usage_record"}})",
         record("top", 8)},
        {R"({"timestamp":"2026-03-01T10:00:00.5Z","type":"token_usage_record","output_tokens":7})",
         record(K + "|@120", 7)},
        {R"({"timestamp":"2026-03-01T10:00:00.5Z","type":"token_usage_record","response_id":"r9"})",
         LineResult::unknown()},
        {R"({"timestamp":"2026-03-01T10:00:00.5Z","type":"token_usage_record","output_tokens":2.5})",
         LineResult::unknown()},
        {R"({"type":"token_usage_record","response_id":"r9","output_tokens":7})", LineResult::unknown()},
        {R"({"timestamp":"2026-03-01 10:00","type":"token_usage_record","output_tokens":7})", LineResult::unknown()},

        {R"({"timestamp":"2026-03-01T10:00:00.5Z","type":3,"output_tokens":7,"note":"token_usage"})",
         LineResult::unknown()},
        {R"({"timestamp":"2026-03-01T10:00:00.5Z","note":"token_usage"})", LineResult::unknown()},
        {R"(["token_usage"])", LineResult::unknown()},
        {R"({"type":"token_usage_record","output_tokens":7,"timestamp":"2026-03-01T10:00:00.5Z")",
         LineResult::unknown()},
        {R"({"timestamp":"2026-03-01T10:00:00.5Z","type":"token_usage_record","output_tokens":7,"x":[nul]})",
         LineResult::unknown()},
        {R"({"timestamp":"2026-03-01T10:00:00.5Z","type":"turn_context","note":"token_usage"})", LineResult::other()},
    };
    // A failed case does not stop the loop, so one run reports all the broken lines.
    for (const Case& c : cases) {
        EXPECT_EQ(parseCodexLine(c.line), c.expected) << c.line;
    }
}

TEST(CodexReaderTest, HostileNestingIsRefusedWithoutExhaustingTheStack) {
    // The record is complete before "x", so at depth 100 it must still come out, and at 50000
    // nothing of it may.
    const std::string head =
        R"({"timestamp":"2026-03-01T10:00:00.5Z","type":"token_usage_record","id":"i","output_tokens":7,"x":)";
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_EQ(parseCodexLine(head + nested(100) + "}"), record("i", 7));
    EXPECT_EQ(parseCodexLine(head + nested(50000) + "}"), LineResult::unknown());
    // Here the deep value sits under timestamp, a key the reader does need, and is never closed.
    // The token_count buried in the tail puts the marker text in a line that is not valid JSON.
    EXPECT_EQ(parseCodexLine(R"({"timestamp":)" + std::string(50000, '[') + "eetoken_counte}"), LineResult::unknown());
}

TEST(CodexReaderTest, KnowsItsFoldersAndFiles) {
    const CodexReader reader;
    EXPECT_EQ(reader.agent(), Agent::codex);
    EXPECT_EQ(reader.requiredSubfolder(), "sessions");
    // ASSERT rather than EXPECT: with fewer than two folders the test must end here, before the
    // indexing below runs past the span.
    ASSERT_EQ(reader.searchFolders().size(), 2u);
    EXPECT_EQ(reader.searchFolders()[0], "sessions");
    EXPECT_EQ(reader.searchFolders()[1], "archived_sessions");
    EXPECT_TRUE(reader.isLogFile("sessions/2026/03/01/rollout-a.jsonl"));
    EXPECT_TRUE(reader.isLogFile("archived_sessions/rollout-a.jsonl"));
    EXPECT_FALSE(reader.isLogFile("sessions/2026/rollout-a.json"));
    EXPECT_FALSE(reader.isLogFile("sessions/notes.jsonl"));
    // The file's own name must start with "rollout-"; a parent folder called that does not count.
    EXPECT_FALSE(reader.isLogFile("sessions/rollout-x/notes.jsonl"));
}

}  // namespace
}  // namespace kestrovan
