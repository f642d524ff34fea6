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

// Gives back the parser buffers of a very long line, if this thread holds them.
void releaseLargeBuffers();

// Whether the whole document was read and nothing follows it.
bool atEnd(simdjson::ondemand::document& document);

// Walks the whole value, so that any syntax error inside it is found.
bool validate(simdjson::ondemand::value& value);

// JSON null: ok; anything else is left unconsumed and gives wrongType.
Read readNull(simdjson::ondemand::value& value);
// The text stays readable while the line and this thread's parser are.
Read readString(simdjson::ondemand::value& value, std::string_view& out);
Read readInteger(simdjson::ondemand::value& value, std::int64_t& out);
// An object to iterate: ok; anything else is consumed and gives wrongType.
Read readObject(simdjson::ondemand::value& value, simdjson::ondemand::object& out);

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

}  // namespace kestrovan::transcript_json
