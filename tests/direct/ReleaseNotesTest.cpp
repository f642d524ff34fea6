/*
 * Compares the release notes parser with tables of texts and expected results. blocks() is given a
 * whole text and must return headings, paragraphs and lists in order; spans() is given one line's
 * text and must return its plain and code runs. The expected values are plain structs compared by
 * equality.
 */
#include "direct/ReleaseNotes.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

using namespace ReleaseNotes;

struct BlocksCase {
    const char* name;
    std::string text;
    std::vector<Block> blocks;
};

// A heading takes one to six marks and then white space, so six marks pass and seven fall back to
// a paragraph. Lines of a paragraph join with one space, which is how three lines that are no
// items become "- -word **bold**".
TEST(ReleaseNotes, CutsTextIntoHeadingsParagraphsAndLists) {
    const std::vector<BlocksCase> cases{
        {"empty", "", {}},
        {"only line breaks", "\n\r\n\n", {}},
        {"heading", "# Title", {Heading{"Title"}}},
        {"six marks", "###### Title", {Heading{"Title"}}},
        {"seven marks", "####### Title", {Paragraph{"####### Title"}}},
        {"mark then word", "#Title", {Paragraph{"#Title"}}},
        {"lone mark", "#", {Paragraph{"#"}}},
        {"tab after mark, trailing marks kept", "##\tTitle ##", {Heading{"Title ##"}}},
        {"lines join", "one\ntwo", {Paragraph{"one two"}}},
        {"blank line splits", "one\n\ntwo", {Paragraph{"one"}, Paragraph{"two"}}},
        {"mixed item marks and indentation", "- a\n* b\n   - c", {List{{"a", "b", "c"}}}},
        {"paragraph list paragraph", "x\n- y\nz", {Paragraph{"x"}, List{{"y"}}, Paragraph{"z"}}},
        {"blank between items", "- a\n\n- b", {List{{"a"}}, List{{"b"}}}},
        {"heading then item", "# H\n- a", {Heading{"H"}, List{{"a"}}}},
        {"not items", "-\n-word\n**bold**", {Paragraph{"- -word **bold**"}}},
        {"lone CR is no break", "a\rb", {Paragraph{"a\rb"}}},
        {"unicode white space trimmed", "\u3000# Title\u00A0\n\u2003- item", {Heading{"Title"}, List{{"item"}}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(blocks(c.text), c.blocks) << c.name;
    }
}

TEST(ReleaseNotes, CrLfGivesTheSameBlocksAsLf) {
    const std::string lf = "# What's new\n\nFaster `strip`.\n- one\n- two\n\nEnd\n";
    std::string crlf;
    // Puts a CR before each LF, so the two texts differ in nothing but their line ends.
    for (const char c : lf) {
        if (c == '\n') {
            crlf += '\r';
        }
        crlf += c;
    }
    EXPECT_EQ(blocks(crlf), blocks(lf));
    // Heading, paragraph, list, paragraph. Without this count, two empty results would pass as
    // equal.
    EXPECT_EQ(blocks(lf).size(), 4U);
}

// Two marks side by side enclose nothing and do not pair: in "a``b`c" the first stays plain text
// and the second opens the code run "b".
TEST(ReleaseNotes, SplitsCodeRunsAtMatchedBackticks) {
    const std::vector<std::pair<std::string, std::vector<Span>>> cases{
        {"", {}},
        {"run `tool` now", {{"run ", false}, {"tool", true}, {" now", false}}},
        {"`code`", {{"code", true}}},
        {"a ` b", {{"a ` b", false}}},
        {"a``b", {{"a``b", false}}},
        {"a``b`c", {{"a`", false}, {"b", true}, {"c", false}}},
        {"`x` `y`", {{"x", true}, {" ", false}, {"y", true}}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(spans(text), expected) << text;
    }
}

}  // namespace
}  // namespace kestrovan
