#include "agents/TranscriptJson.h"

#include "TranscriptFolder.h"
#include "agents/ClaudeCodeReader.h"
#include "agents/CodexReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kestrovan {
namespace {

using testing::at;

const LineContext lineContext{ReadState::key("rollout-a.jsonl"), 120};

// A short line is read whole at once; the same line with white space after
// it beyond the quick reading's length goes the member-by-member way. Both
// must make the same of it.
LineResult readBothWays(const AgentReader& reader, const std::string& line) {
    const LineResult quick = reader.parse(line, lineContext);
    std::string padded = line;
    padded.resize(std::max(line.size(), transcript_json::quickLineBytes + 1), ' ');
    const LineResult walked = reader.parse(padded, lineContext);
    EXPECT_EQ(quick, walked) << line;
    return quick;
}

std::string deep(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

TEST(TranscriptJsonTest, BothReadingsOfALineAgree) {
    // Lines where the whole-line parse is stricter or reads otherwise than
    // the member-by-member walk: each must end where the walk ends.
    const std::string reply = R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","message":{"id":"m1",)";
    const auto claudeLine = [&](const std::string& usage, const std::string& more = "") {
        return reply + R"("usage":{"output_tokens":)" + usage + "}}" + more + "}";
    };
    const LineResult counted = LineResult::record(TokenRecord{"m1|", at("2026-03-01T10:00:00Z"), 4});
    struct Case {
        std::string line;
        LineResult expected;
    };
    const Case claude[] = {
        {claudeLine("4"), counted},
        {claudeLine("4.0"), counted},
        {claudeLine("-0"), LineResult::record(TokenRecord{"m1|", at("2026-03-01T10:00:00Z"), 0})},
        {claudeLine("4.5"), LineResult::unknown()},
        {claudeLine("9223372036854775808"), LineResult::unknown()},
        {claudeLine("1e400"), LineResult::unknown()},
        // Numbers beyond any integer and lone surrogates in values the reader
        // passes over are well-formed enough for it.
        {claudeLine("4", R"(,"x":123456789012345678901234567890)"), counted},
        {claudeLine("4", R"(,"x":"\ud800 and \udc00")"), counted},
        {claudeLine("4", R"(,"x":1e400)"), LineResult::unknown()},
        {claudeLine("4", R"(,"x":[1e-400,0.0E0000000200008147777695,-0.0])"), counted},
        {claudeLine("4", R"(,"x":[01])"), LineResult::unknown()},
        {claudeLine("4", R"(,"x":[1.])"), LineResult::unknown()},
        {claudeLine("4", R"(,"x":[-])"), LineResult::unknown()},
        {claudeLine("123456789012345678901234567890"), LineResult::unknown()},
        {claudeLine("4", R"(,"\ud800":1)"), LineResult::unknown()},
        {claudeLine("4", R"(,"x":"\q")"), LineResult::unknown()},
        {claudeLine("4", ",\"x\":\"\x01\""), LineResult::unknown()},
        {claudeLine("4", ",\"x\":\"\xc3\x28\""), LineResult::unknown()},
        {claudeLine("4", R"(,"x":tru)"), LineResult::unknown()},
        {claudeLine("4") + " x", LineResult::unknown()},
        // Nesting up to the walk's limit and beyond it.
        {claudeLine("4", R"(,"x":)" + deep(250)), counted},
        {claudeLine("4", R"(,"x":)" + deep(257)), counted},
        {claudeLine("4", R"(,"x":)" + deep(258)), LineResult::unknown()},
        // The last of two members of one name wins; escaped keys read as spelt.
        {claudeLine("9", R"(,"message":{"id":"m1","usage":{"output_tokens":4}})"), counted},
        {R"({"\u0074ype":"assistant","timestamp":"2026-03-01T10:00:00Z","message":{"id":"m1","usage":{"output_tokens":4}}})",
         counted},
        {R"(["type","assistant"])", LineResult::unknown()},
        // Escapes are read as what they stand for, white space between tokens
        // and every kind of value are passed over.
        {claudeLine("4", R"(,"requestId":"r\u00e9\n\ud83d\ude00\"\/\\")"),
         LineResult::record(TokenRecord{"m1|r\u00e9\n\U0001F600\"/\\", at("2026-03-01T10:00:00Z"), 4})},
        {" { \"type\" : \"assistant\" ,\t\"timestamp\":\"2026-03-01T10:00:00Z\",\r\n\"message\" : { \"id\" : "
         "\"m1\", \"usage\" : {\"output_tokens\" : 4 } , \"x\" : [ true , false , null , { } , [ ] , -1.5e-3 , "
         "\"\u00e9\xc3\xa9\" ] } } ",
         counted},
    };
    const ClaudeCodeReader claudeReader;
    for (const Case& c : claude) {
        EXPECT_EQ(readBothWays(claudeReader, c.line), c.expected) << c.line;
    }

    const std::string count =
        R"({"timestamp":"2026-03-01T10:00:00Z","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"total_tokens":)";
    const auto codexLine = [&](const std::string& total, const std::string& last) {
        return count + total + R"(},"last_token_usage":{"output_tokens":)" + last + "}}}}";
    };
    const std::string key = ReadState::key("rollout-a.jsonl");
    const Case codex[] = {
        {codexLine("10", "4"), LineResult::record(TokenRecord{key + "|t10", at("2026-03-01T10:00:00Z"), 4})},
        // A total of another type counts as missing: the line's place names it.
        {codexLine("\"10\"", "4"), LineResult::record(TokenRecord{key + "|@120", at("2026-03-01T10:00:00Z"), 4})},
        {codexLine("18446744073709551615", "4"),
         LineResult::record(TokenRecord{key + "|@120", at("2026-03-01T10:00:00Z"), 4})},
        {codexLine("10", "4.5"), LineResult::unknown()},
        // A fraction with more digits than a double holds is still no integer.
        {codexLine("10", "33333.333333333333333333333333333333333333333333333333333333300"), LineResult::unknown()},
        {codexLine("123456789012345678901234567890", "4"),
         LineResult::record(TokenRecord{key + "|@120", at("2026-03-01T10:00:00Z"), 4})},
        {codexLine("10", "1e400"), LineResult::unknown()},
        {codexLine("10", "null"), LineResult::unknown()},
    };
    const CodexReader codexReader;
    for (const Case& c : codex) {
        EXPECT_EQ(readBothWays(codexReader, c.line), c.expected) << c.line;
    }
}

TEST(TranscriptJsonTest, TheQuickReadingTakesWellFormedLinesAndLeavesTheRest) {
    // Lines of every shape agents write are read whole; what the quick
    // reading leaves goes to the walk, which has the last word on it.
    struct Case {
        std::string line;
        bool taken;
    };
    const Case cases[] = {
        {R"({})", true},
        {R"({"a":"text with \"escapes\" \\ \/ \b\f\n\r\t \u00e9 \ud83d\ude00","b":")"
         "\xc3\xa9\xe2\x82\xac"
         R"("})",
         true},
        {R"({"n":[0,-0,12,-3.25,1e5,2E-7,123456789012345678901234567890],"t":true,"f":false,"z":null})", true},
        {R"( {"a" : { "b" : [ { } , [ ] ] } } )", true},
        {"{\"a\":" + deep(60) + "}", true},
        {"{\"a\":" + deep(70) + "}", false},
        {R"({"a":"\ud800"})", false},
        {R"({"a":"\udc00\ud800"})", false},
        {R"({"a":1e400})", false},
        {R"({"a":1,})", false},
        {R"({"a" 1})", false},
        {R"({"a":[1,]})", false},
        {R"({"a":"b"} {})", false},
        {R"({"a":"b)", false},
        {R"({"a":"\x"})", false},
        {R"({"a":"\u12g4"})", false},
        {"{\"a\":\"\t\"}", false},
        {"{\"a\":\"\xc3\"}", false},
        {R"({"a":nul})", false},
        {R"({"a":01})", false},
        {R"({"a":-})", false},
        {R"({"a":.5})", false},
        {R"(["a"])", false},
        {R"("a")", false},
        {"", false},
    };
    for (const Case& c : cases) {
        std::string padded = c.line;
        padded.append(AgentReader::linePadding, '"');
        const std::string_view line(padded.data(), c.line.size());
        EXPECT_EQ(transcript_json::quickObject(line).has_value(), c.taken) << c.line;
    }
}

}  // namespace
}  // namespace kestrovan
