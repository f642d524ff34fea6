#pragma once

// Shared pieces of the two readers' line parsing with simdjson On-Demand:
// one parser per thread, a walk that checks a whole value is well-formed
// JSON, and typed reads that tell a value of another type (still valid JSON)
// from broken JSON. Integers follow one rule: an integral float such as 3.0
// is an integer, a fraction or a number beyond the signed 64-bit range is not.

#include <simdjson.h>

#include <cstdint>
#include <optional>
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

// Gives back the parser buffers of a very long line, if this thread holds them.
void releaseLargeBuffers();

// Whether the whole document was read and nothing follows it.
bool atEnd(simdjson::ondemand::document& document);

// The quick reading of a line: the whole line parsed and checked at once
// (every string's escapes, every number, the nesting) into a document owned
// by this thread, whose object lives until the next call on the same thread.
// Nothing when the line is longer than quickLineBytes or is not one
// well-formed object this reading takes; the line is then read with
// forEachMember over iterate(), whose verdict stands. Whatever the quick
// reading takes, that reading takes too, with the same members in the same
// order, so a reader makes the same of the line either way.
std::optional<simdjson::dom::object> quickObject(std::string_view paddedLine);
inline constexpr std::size_t quickLineBytes = std::size_t{16} << 10;

// Walks the whole value, so that any syntax error inside it is found.
bool validate(simdjson::ondemand::value& value);
// A value of the quick reading was checked with its line.
inline bool validate(simdjson::dom::element& /*value*/) {
    return true;
}

// JSON null: ok; anything else is left unconsumed and gives wrongType.
Read readNull(simdjson::ondemand::value& value);
Read readNull(simdjson::dom::element& value);
// The text stays readable while the line and this thread's parser are.
Read readString(simdjson::ondemand::value& value, std::string_view& out);
Read readString(simdjson::dom::element& value, std::string_view& out);
Read readInteger(simdjson::ondemand::value& value, std::int64_t& out);
Read readInteger(simdjson::dom::element& value, std::int64_t& out);
// An object to iterate: ok; anything else is consumed and gives wrongType.
Read readObject(simdjson::ondemand::value& value, simdjson::ondemand::object& out);
Read readObject(simdjson::dom::element& value, simdjson::dom::object& out);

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

// The same over an object of the quick reading, whose keys were unescaped
// and checked with the line.
template <class Visit>
bool forEachMember(simdjson::dom::object& object, Visit&& visit) {
    for (const simdjson::dom::key_value_pair member : object) {
        simdjson::dom::element value = member.value;
        if (!visit(member.key, value)) {
            return false;
        }
    }
    return true;
}

}  // namespace kestrovan::transcript_json
