#pragma once

// Shared pieces of the two readers' line parsing: a quick reading of a whole
// line at once, and for the lines it leaves, simdjson On-Demand with one
// parser per thread and a walk that checks a whole value is well-formed JSON.
// Typed reads tell a value of another type (still valid JSON) from broken
// JSON. Integers follow one rule: an integral float such as 3.0 is an
// integer, a fraction or a number beyond the signed 64-bit range is not.

#include <simdjson.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kestrovan::transcript_json {

enum class Read {
    ok,         // read, and of the asked type
    wrongType,  // well-formed JSON of another type (consumed)
    invalid,    // broken JSON: the whole line is unreadable
};

// Starts parsing a line that is followed by at least AgentReader::linePadding
// readable bytes. The document lives in a parser owned by this thread until
// the next call on the same thread.
simdjson::simdjson_result<simdjson::ondemand::document> iterate(std::string_view paddedLine);

// A JSON number as written, white space after it allowed: its value, the
// nearest double (infinite when it is too large to be one). Nothing when it is
// no number. A line's numbers are well-formed when they read as finite.
std::optional<double> numberValue(std::string_view written);
// Whether a number as written, white space after it allowed, is one a line
// may hold: a JSON number that reads as finite.
bool wellFormedNumber(std::string_view written);

// Gives back the parser buffers of a very long line, if this thread holds them.
void releaseLargeBuffers();

// Whether the whole document was read and nothing follows it.
bool atEnd(simdjson::ondemand::document& document);

// A line of the quick reading: every value of the line in the order it is
// written, with where it stands in the line. A container's values follow it;
// an object's alternate key and value.
class QuickLine {
public:
    enum class Kind : std::uint8_t { object, array, string, integer, number, boolean, null };
    struct Value {
        std::uint32_t start;        // a string's first byte after its quote, or the value's first byte
        std::uint32_t end;          // a string's closing quote, a number's end; a container's: the value after its last
        std::uint32_t decodedAt;    // an escaped string's text in `decoded_`, plus one, once decoded
        std::uint32_t decodedSize;  // and its length
        Kind kind;
        bool escaped;  // a string that holds escapes
    };

    // Reads the line whole; false when it is not one object this reading
    // takes. The line is followed by at least AgentReader::linePadding
    // readable bytes.
    bool read(std::string_view line);

    Value& at(std::uint32_t index) { return values_[index]; }
    // The value after `index` and everything inside it.
    std::uint32_t after(std::uint32_t index) const {
        const Value& value = values_[index];
        return value.kind == Kind::object || value.kind == Kind::array ? value.end : index + 1;
    }
    // A string's text, its escapes decoded; it stays readable until the next read.
    std::string_view text(std::uint32_t index) {
        const Value& value = values_[index];
        return value.escaped ? decodedText(index) : line_.substr(value.start, value.end - value.start);
    }
    // A number as written.
    std::string_view written(std::uint32_t index) const {
        return line_.substr(values_[index].start, values_[index].end - values_[index].start);
    }

private:
    std::string_view decodedText(std::uint32_t index);

    std::string_view line_;
    std::unique_ptr<Value[]> values_;  // room for as many values as a line of `room_` bytes can hold
    std::size_t room_ = 0;
    std::string decoded_;  // reserved to the line's length, so texts in it never move
};

struct QuickValue {
    QuickLine* line = nullptr;
    std::uint32_t index = 0;
};
struct QuickObject {
    QuickLine* line = nullptr;
    std::uint32_t index = 0;
};

// The quick reading of a line: the whole line parsed and checked at once
// (every string's escapes and UTF-8, every number, the nesting) into a
// reading owned by this thread, which lives until the next call on the same
// thread; its texts are the line's own bytes where they hold no escape, so
// the line must stay as it is while they are read. Nothing when the line is
// longer than quickLineBytes or is not one well-formed object this reading
// takes (it leaves, among others, lines with an escaped lone surrogate or
// containers nested more than 64 deep); the line is then read with
// forEachMember over iterate(), whose verdict stands. Whatever
// the quick reading takes, that reading takes too, with the same members in
// the same order, so a reader makes the same of the line either way.
std::optional<QuickObject> quickObject(std::string_view paddedLine);
inline constexpr std::size_t quickLineBytes = std::size_t{16} << 10;

// Walks the whole value, so that any syntax error inside it is found.
bool validate(simdjson::ondemand::value& value);
// A value of the quick reading was checked with its line.
inline bool validate(QuickValue& /*value*/) {
    return true;
}

// JSON null: ok; anything else is left unconsumed and gives wrongType.
Read readNull(simdjson::ondemand::value& value);
Read readNull(QuickValue& value);
// The text stays readable while the line and this thread's parser are.
Read readString(simdjson::ondemand::value& value, std::string_view& out);
Read readString(QuickValue& value, std::string_view& out);
Read readInteger(simdjson::ondemand::value& value, std::int64_t& out);
Read readInteger(QuickValue& value, std::int64_t& out);
// An object to iterate: ok; anything else is consumed and gives wrongType.
Read readObject(simdjson::ondemand::value& value, simdjson::ondemand::object& out);
Read readObject(QuickValue& value, QuickObject& out);

// The bytes of a string that starts at `start` (after its opening quote) when
// it holds no escape, and so is its own text; nothing when it holds one. The
// line was indexed, so the string ends before the line's padding.
inline std::optional<std::string_view> plainString(const char* start) {
    const char* end = start;
    while (*end != '"' && *end != '\\') {
        ++end;
    }
    if (*end != '"') {
        return std::nullopt;
    }
    return std::string_view(start, static_cast<std::size_t>(end - start));
}

// The key of a member as text: the line's own bytes, or decoded when it holds
// escapes (and refused with a broken surrogate pair).
inline bool unescapedKey(simdjson::ondemand::field& field, std::string_view& key) {
    if (const auto plain = plainString(field.key().raw())) {
        key = *plain;
        return true;
    }
    return field.unescaped_key().get(key) == simdjson::SUCCESS;
}

// Calls visit(key, value) for each member of the object, in order; visit
// returns false when the line turned out broken. False when the object or
// a member is broken.
template <class Visit>
bool forEachMember(simdjson::ondemand::object& object, Visit&& visit) {
    for (auto member : object) {
        simdjson::ondemand::field field;
        if (std::move(member).get(field) != simdjson::SUCCESS) {
            return false;
        }
        std::string_view key;
        if (!unescapedKey(field, key)) {
            return false;
        }
        if (!visit(key, field.value())) {
            return false;
        }
    }
    return true;
}

// The same over an object of the quick reading, whose keys were checked
// with the line.
template <class Visit>
bool forEachMember(QuickObject& object, Visit&& visit) {
    QuickLine& line = *object.line;
    const std::uint32_t end = line.at(object.index).end;
    for (std::uint32_t key = object.index + 1; key < end; key = line.after(key + 1)) {
        QuickValue value{&line, key + 1};
        if (!visit(line.text(key), value)) {
            return false;
        }
    }
    return true;
}

}  // namespace kestrovan::transcript_json
