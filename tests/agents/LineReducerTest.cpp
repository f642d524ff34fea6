/*
 * Checks that a line fed to a LineReducer in pieces, and cut down to the members a reader asks
 * for, parses to the same LineResult as the whole line. The reader names its members through
 * lineMembers(), the reducer takes the bytes through feed(), and only once finish() has returned
 * reduced is line() handed to parse(). The reader's own result on the whole line is the reference,
 * so a change of the parsing rules has to reach both the readers and the reducer. Further tests
 * pin the nesting limit, the exact text kept and the bound on memory.
 */
#include "agents/LineReducer.h"

#include "agents/ClaudeCodeReader.h"
#include "agents/CodexReader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kestrovan {
namespace {

// Both sides of each comparison are parsed with this one context, so a difference between them can
// come only from the reduction.
const LineContext reducerContext = LineContext::forFileName("rollout-a.jsonl", 120);

// What the reader makes of the line when it goes by in pieces of `piece` bytes.
LineResult streamed(const AgentReader& reader, std::string_view line, std::size_t piece, std::size_t limit = 1 << 20) {
    // The default limit of 1 << 20 bytes is far above the length of any line in the table, so
    // tooLarge cannot pass there for the unknown of a malformed line.
    LineReducer reducer(reader.lineMembers(), limit);
    // substr cuts the last piece short: 10 bytes in pieces of 7 arrive as 7 and 3. For an empty
    // line the loop does not run, so finish() has to cope without a single feed().
    for (std::size_t at = 0; at < line.size(); at += piece) {
        reducer.feed(line.substr(at, piece));
    }
    // A refused line has no reduced text to parse. Turning every other outcome into unknown lets
    // callers compare refusals with the reader's own.
    if (reducer.finish() != LineReducer::Outcome::reduced) {
        return LineResult::unknown();
    }
    return reader.parse(reducer.line(), reducerContext);
}

// Lines of every kind, well-formed or not: whatever the pieces, the kept
// members give the reader's own result on the whole line.
const std::vector<std::string> lines = {
    // Claude Code replies and their near misses.
    R"({"type":"assistant","timestamp":"2026-03-01T10:00:00.123Z","requestId":"r1","message":{"id":"m1","content":[{"type":"text","text":"a \"quoted\" \\ \u00e9 text"}],"usage":{"input_tokens":4,"output_tokens":42}}})",
    R"({"message":{"usage":{"output_tokens":42},"id":"m1"},"timestamp":"2026-03-01T10:00:00Z","type":"assistant"})",
    R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","message":{"id":"m1","usage":{"output_tokens":"42"}}})",
    R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","message":{"id":"m1","usage":{"output_tokens":42.0}}})",
    R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","message":{"id":"m1","usage":{"output_tokens":9223372036854775808}}})",
    R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","message":null,"requestId":null})",
    R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","message":[{"id":"m1"}]})",
    R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","message":{"id":7,"usage":{"output_tokens":1}}})",
    R"({"type":"user","message":{"role":"user","content":"the \"usage\" word"}})",
    R"({"type":"user","message":{"usage":{"output_tokens":3}}})",
    R"({"ty\u0070e":"assistant","timestamp":"2026-03-01T10:00:00Z","message":{"id":"m\u00311","usage":{"output_tokens":5}}})",
    R"({"type":"assistant","type":"user","message":{"id":"m1"},"message":{"usage":{"output_tokens":5}}})",
    // Codex lines.
    R"({"timestamp":"2026-03-01T10:00:00Z","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"total_tokens":5120},"last_token_usage":{"output_tokens":300}}}})",
    R"({"timestamp":"2026-03-01T10:00:00Z","type":"event_msg","payload":{"type":"token_count","info":null}})",
    R"({"timestamp":"2026-03-01T10:00:00Z","type":"event_msg","payload":{"type":"token_count","info":"soon"}})",
    R"({"timestamp":"2026-03-01T10:00:00Z","type":"event_msg","payload":{"type":"token_count","info":{"last_token_usage":{"output_tokens":"300"}}}})",
    R"({"timestamp":"2026-03-01T10:00:00Z","type":"token_usage_record","response_id":"r9","usage":{"output_tokens":7}})",
    R"({"timestamp":"2026-03-01T10:00:00Z","type":"x","id":"top","payload":{"type":"token_usage_record","id":5,"request_id":"q","token_usage":{"output_tokens":7}}})",
    R"({"timestamp":12,"type":"token_usage_record","output_tokens":7})",
    // Broken lines, and lines that only the whole-line checks refuse.
    R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","message":{"id":"m1","usage":{"output_tokens":1}}} x)",
    R"({"type":"user","a":[1,]})",
    R"({"type":"user","a":{"b":"c":5}}})",
    R"({"type":"user","a":{"b":1,}})",
    R"({"type":"user","a":01})",
    R"({"type":"user","a":1.})",
    R"({"type":"user","a":1e400})",
    R"({"type":"user","a":-1e-400,"b":123456789012345678901234567890})",
    R"({"type":"user","a":tru})",
    R"({"type":"user","a":nulll})",
    R"({"type":"user","a":"\x"})",
    R"({"type":"user","a":"\u12G4"})",
    R"({"type":"user","\ud800":1})",
    R"({"type":"user","\udc00":1})",
    R"({"type":"user","\ud800\u0041":1})",
    R"({"type":"user","\ud83d\ude00":1,"a":"\ud800"})",
    "{\"type\":\"user\",\"a\":\"\x01\"}",
    "{\"type\":\"user\",\"a\":\"\x7f\"}",
    "{\"type\":\"user\",\"a\":\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"}",
    "{\"type\":\"user\",\"a\":\"\xc3\"}",
    "{\"type\":\"user\",\"a\":\"\xed\xa0\x80\"}",
    "{\"type\":\"user\",\"a\":1\x0c}",
    "\t{\"type\":\"user\"}\r",
    R"(["usage"])",
    R"("usage")",
    R"({"type":"user")",
    R"({"type" "user"})",
    "",
};

TEST(LineReducerTest, KeptMembersGiveTheWholeLinesResult) {
    const ClaudeCodeReader claude;
    const CodexReader codex;
    for (const AgentReader* reader :
         {static_cast<const AgentReader*>(&claude), static_cast<const AgentReader*>(&codex)}) {
        for (const std::string& line : lines) {
            const LineResult whole = reader->parse(line, reducerContext);
            // Comparing the two sides would miss a mistake they share, so this line also has its
            // result fixed outright.
            if (line == R"({"type":"user","a":{"b":"c":5}}})") {
                EXPECT_EQ(whole, LineResult::unknown()) << "the colon after a string value breaks the line";
            }
            // Pieces of one byte put a cut inside every escape, number, literal and multi-byte
            // character; size() + 1 delivers a whole line in one feed().
            for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, line.size() + 1}) {
                EXPECT_EQ(streamed(*reader, line, piece), whole) << line << " in pieces of " << piece;
            }
        }
    }
}

// Nesting: 256 levels below a member are allowed, one more is not, counted
// afresh below every object the reader looks into.
TEST(LineReducerTest, NestingLimitMatchesTheReaders) {
    const CodexReader codex;
    // With depth 2 and "other" this gives {"type":"x","other":[[1]]}: depth counts the brackets
    // alone, not the object around them.
    const auto nested = [](std::string_view member, int depth) {
        return std::string(R"({"type":"x",)") + std::string(member) + ":" + std::string(depth, '[') + "1" +
               std::string(depth, ']') + "}";
    };
    for (const int depth : {255, 256, 257}) {
        for (const std::string& line : {nested(R"("other")", depth),
                                        std::string(R"({"type":"x","payload":)") + nested(R"("info")", depth) + "}"}) {
            EXPECT_EQ(streamed(codex, line, 5), codex.parse(line, reducerContext))
                << depth << " " << line.substr(0, 40);
        }
    }
    // The loop shows only that both sides agree; these two results fix the limit itself. At 256
    // the line is well-formed but holds nothing to count, at 257 it is refused.
    EXPECT_EQ(streamed(codex, nested(R"("other")", 256), 5), LineResult::other());
    EXPECT_EQ(streamed(codex, nested(R"("other")", 257), 5), LineResult::unknown());
}

TEST(LineReducerTest, KeepsOnlyWhatTheReaderReads) {
    const ClaudeCodeReader claude;
    std::string line = R"({"type":"assistant","message":{"content":")";
    // This string alone is 1,048,576 bytes, 256 times the limit given below, so the line can be
    // reduced only if skipped values do not count against the limit.
    line.append(1 << 20, 'w');
    line += R"(","id":"m1","usage":{"input_tokens":5,"output_tokens":777}},"timestamp":"2026-03-01T10:00:00Z"})";
    LineReducer reducer(claude.lineMembers(), 4096);
    reducer.feed(line);
    ASSERT_EQ(reducer.finish(), LineReducer::Outcome::reduced);
    // Commas have to go with the members dropped: without content and input_tokens, id and
    // output_tokens each come first in their object. The order of the rest stays.
    EXPECT_EQ(
        reducer.line(),
        R"({"type":"assistant","message":{"id":"m1","usage":{"output_tokens":777}},"timestamp":"2026-03-01T10:00:00Z"})");
    // Twice the limit, against a line of more than a mebibyte: memory has to follow what is kept,
    // not what went by.
    EXPECT_LT(reducer.heldBytes(), std::size_t{8192});

    // A member the reader reads that is longer than the limit cannot be kept.
    std::string longId = R"({"type":"assistant","message":{"id":")" + std::string(5000, 'i') + R"("}})";
    // The id of 5000 bytes exceeds 4096 by itself. It is refused rather than cut, as a shortened
    // id would be another id.
    LineReducer small(claude.lineMembers(), 4096);
    small.feed(longId);
    EXPECT_EQ(small.finish(), LineReducer::Outcome::tooLarge);
}

}  // namespace
}  // namespace kestrovan
