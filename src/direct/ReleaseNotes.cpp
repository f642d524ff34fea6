/*
 * Turns release notes into blocks in one pass over the lines, and the text of a block into plain
 * and code runs in a second, separate call. `blocks` trims each line, tries it as a heading, then
 * as an item, and otherwise takes it as paragraph text, collecting neighbouring lines until
 * something of another kind ends the group. The trimming helpers walk whole UTF-8 characters from
 * either end, so that a multi-byte blank is removed entirely and malformed bytes are kept as text.
 */
#include "direct/ReleaseNotes.h"

#include "base/Utf8.h"

#include <optional>

namespace kestrovan::ReleaseNotes {

namespace {

// Unicode's space separators (category Zs).
bool isSpaceSeparator(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Unicode white space, line breaks included.
bool isWhiteSpace(char32_t c) {
    return isSpaceSeparator(c) || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isSpaceOrTab(char32_t c) {
    return c == '\t' || isSpaceSeparator(c);
}

// The code point at the start of `text` and its length; a byte that starts no
// well-formed sequence counts as one character that is not white space.
std::size_t first(std::string_view text, char32_t& code) {
    std::size_t length = decodeUtf8(text, code);
    if (length == 0) {
        code = 0xFFFD;
        length = 1;
    }
    return length;
}

// The length of the character that ends `text`, and its code point.
std::size_t last(std::string_view text, char32_t& code) {
    // `text` must not be empty. Steps back over at most three continuation bytes to find the lead
    // byte: for C3 A9 it moves from A9 to C3 and decodes two bytes. After a plain "a", a stray 80
    // decodes as one byte where two were expected, so that last byte alone counts as a character.
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        --start;
    }
    const std::size_t length = decodeUtf8(text.substr(start), code);
    if (length != text.size() - start) {
        code = 0xFFFD;
        return 1;
    }
    return length;
}

// The result is a view into `text`, so it lives no longer than the characters it was cut from.
template <class Predicate>
std::string_view trimmed(std::string_view text, Predicate drop) {
    char32_t code = 0;
    while (!text.empty()) {
        const std::size_t length = first(text, code);
        if (!drop(code)) {
            break;
        }
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        const std::size_t length = last(text, code);
        if (!drop(code)) {
            break;
        }
        text.remove_suffix(length);
    }
    return text;
}

bool startsWithWhiteSpace(std::string_view text) {
    char32_t code = 0;
    return !text.empty() && (first(text, code), isWhiteSpace(code));
}

// "## Fixes" gives "Fixes"; "#tag" and seven marks give none. The line arrives trimmed, so marks
// with nothing after them have an empty rest and stay paragraph text.
std::optional<std::string> heading(std::string_view line) {
    const std::size_t marks = line.find_first_not_of('#');
    const std::size_t count = marks == std::string_view::npos ? line.size() : marks;
    if (count < 1 || count > 6) {
        return std::nullopt;
    }
    const std::string_view rest = line.substr(count);
    if (!startsWithWhiteSpace(rest)) {
        return std::nullopt;
    }
    return std::string(trimmed(rest, isSpaceOrTab));
}

// The blank after the mark is what tells "* one" from "**one**", which remains a paragraph.
std::optional<std::string> item(std::string_view line) {
    if (line.empty() || (line.front() != '-' && line.front() != '*')) {
        return std::nullopt;
    }
    const std::string_view rest = line.substr(1);
    if (!startsWithWhiteSpace(rest)) {
        return std::nullopt;
    }
    return std::string(trimmed(rest, isSpaceOrTab));
}

}  // namespace

std::vector<Block> blocks(std::string_view text) {
    std::string normalized;
    normalized.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops only a CR that stands right before an LF; a lone CR is kept and does not end a
        // line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        normalized.push_back(text[i]);
    }

    std::vector<Block> result;
    std::vector<std::string> paragraph;
    std::vector<std::string> list;
    // At most one of the two groups is filled at any time, because a line of one kind flushes the
    // other first, so the order here cannot reorder the text.
    const auto flush = [&] {
        if (!paragraph.empty()) {
            std::string joined;
            for (const std::string& line : paragraph) {
                if (!joined.empty()) {
                    joined.push_back(' ');
                }
                joined += line;
            }
            result.emplace_back(Paragraph{std::move(joined)});
        }
        if (!list.empty()) {
            result.emplace_back(List{std::move(list)});
        }
        paragraph.clear();
        list.clear();
    };

    std::string_view rest = normalized;
    while (true) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = trimmed(rest.substr(0, end), isWhiteSpace);
        if (line.empty()) {
            flush();
        } else if (auto title = heading(line)) {
            flush();
            result.emplace_back(Heading{std::move(*title)});
        } else if (auto entry = item(line)) {
            if (!paragraph.empty()) {
                flush();
            }
            list.push_back(std::move(*entry));
        } else {
            // A text line after an item does not continue it: "- a" followed by "b" gives a list
            // and then a paragraph.
            if (!list.empty()) {
                flush();
            }
            paragraph.emplace_back(line);
        }
        // Tested after the line is handled, so a last line without a line end is still read.
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    // Emits the group still open when the text ends without an empty line.
    flush();
    return result;
}

// Plain text gathers in `plain` until a code run or the end emits it, so neighbouring plain pieces
// form one span: "a `b` c" gives "a ", code "b" and " c".
std::vector<Span> spans(std::string_view text) {
    std::vector<Span> result;
    std::string plain;
    std::string_view rest = text;
    while (true) {
        const std::size_t open = rest.find('`');
        if (open == std::string_view::npos) {
            plain.append(rest);
            if (!plain.empty()) {
                result.push_back({std::move(plain), false});
            }
            return result;
        }
        const std::size_t close = rest.find('`', open + 1);
        // Only the opening backtick becomes plain text, and the search resumes right after it. In
        // "``x`" the first is therefore plain while the second still opens the code run "x".
        if (close == std::string_view::npos || close == open + 1) {
            plain.append(rest.substr(0, open + 1));
            rest.remove_prefix(open + 1);
            continue;
        }
        plain.append(rest.substr(0, open));
        if (!plain.empty()) {
            result.push_back({std::move(plain), false});
            // A moved-from string has no specified content, so it is emptied before it gathers
            // again.
            plain.clear();
        }
        result.push_back({std::string(rest.substr(open + 1, close - open - 1)), true});
        rest.remove_prefix(close + 1);
    }
}

}  // namespace kestrovan::ReleaseNotes
