#pragma once

// The reader of the release notes: a small subset of Markdown. Headings ("#"
// to "######" and a blank), bullet items ("-" or "*" and a blank) and
// paragraphs; inside paragraphs and items, runs between backticks are code.
// Nothing else is markup, and no text is ever rejected.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrovan::ReleaseNotes {

struct Heading {
    std::string text;
    friend bool operator==(const Heading&, const Heading&) = default;
};
// Consecutive text lines joined with single spaces.
struct Paragraph {
    std::string text;
    friend bool operator==(const Paragraph&, const Paragraph&) = default;
};
// Consecutive items, never empty.
struct List {
    std::vector<std::string> items;
    friend bool operator==(const List&, const List&) = default;
};

using Block = std::variant<Heading, Paragraph, List>;

struct Span {
    std::string text;
    bool code = false;
    friend bool operator==(const Span&, const Span&) = default;
};

// The blocks of a whole text (UTF-8; CR LF and LF end lines).
std::vector<Block> blocks(std::string_view text);

// The plain and code runs of one paragraph or item. Code runs are never empty
// and hold no backtick; unmatched or doubled backticks stay plain text.
std::vector<Span> spans(std::string_view text);

}  // namespace kestrovan::ReleaseNotes
