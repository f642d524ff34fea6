#pragma once

// Reading the members of a transcript line, shared by the readers. A member
// may be missing, and null reads as missing; what a value of another JSON type
// does depends on the reader: a strict reader lets it spoil the whole line, a
// tolerant one counts it as missing and keeps the rest of the line. Broken
// JSON always spoils the line.

#include "agents/TranscriptJson.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrovan::transcript_json {

enum class Strictness { strict, tolerant };

// The members read below come from either reading of a line: values of
// iterate()'s document or of quickObject()'s.
template <class Member>
concept LineValue = std::same_as<Member, simdjson::ondemand::value> || std::same_as<Member, QuickValue>;

namespace detail {

template <class Member>
struct ObjectOf {
    using type = simdjson::ondemand::object;
};
template <>
struct ObjectOf<QuickValue> {
    using type = QuickObject;
};

template <Strictness strictness, class T, LineValue Member, class ReadValue>
bool optionalValue(Member& member, std::optional<T>& out, ReadValue readValue) {
    switch (readNull(member)) {
        case Read::ok:
            out.reset();
            return true;
        case Read::invalid:
            return false;
        case Read::wrongType:
            break;
    }
    T read{};
    switch (readValue(member, read)) {
        case Read::ok:
            out = read;
            return true;
        case Read::wrongType:
            if constexpr (strictness == Strictness::tolerant) {
                out.reset();
            }
            return strictness == Strictness::tolerant;
        case Read::invalid:
            return false;
    }
    return false;
}

}  // namespace detail

// A text or null. False when the line is spoilt.
template <Strictness strictness, LineValue Member>
bool text(Member& member, std::optional<std::string_view>& out) {
    return detail::optionalValue<strictness>(
        member, out, [](Member& value, std::string_view& read) { return readString(value, read); });
}

// An integer or null. False when the line is spoilt.
template <Strictness strictness, LineValue Member>
bool integer(Member& member, std::optional<std::int64_t>& out) {
    return detail::optionalValue<strictness>(
        member, out, [](Member& value, std::int64_t& read) { return readInteger(value, read); });
}

// An object, visited member by member with visit(key, value); `present` tells
// whether it was one. False when the line is spoilt.
template <Strictness strictness, LineValue Member, class Visit>
bool nested(Member& member, bool& present, Visit&& visit) {
    if constexpr (strictness == Strictness::strict) {
        // Null is the one other value a strict reader takes (as absent).
        switch (readNull(member)) {
            case Read::ok:
                present = false;
                return true;
            case Read::invalid:
                return false;
            case Read::wrongType:
                break;
        }
    }
    typename detail::ObjectOf<Member>::type inner;
    switch (readObject(member, inner)) {
        case Read::ok:
            present = true;
            return forEachMember(inner, visit);
        case Read::wrongType:
            if constexpr (strictness == Strictness::tolerant) {
                present = false;
            }
            return strictness == Strictness::tolerant;
        case Read::invalid:
            return false;
    }
    return false;
}

// Parses a padded line as one JSON object and calls visit(key, value) for each
// of its members, a value of either reading. False when the line is no
// object, a member spoilt it, or anything follows the object.
template <class Visit>
bool forEachLineMember(std::string_view paddedLine, Visit&& visit) {
    if (std::optional<QuickObject> quick = quickObject(paddedLine)) {
        return forEachMember(*quick, visit);
    }
    simdjson::ondemand::document document;
    if (iterate(paddedLine).get(document) != simdjson::SUCCESS) {
        return false;
    }
    simdjson::ondemand::object top;
    if (document.get_object().get(top) != simdjson::SUCCESS) {
        return false;
    }
    const bool read = forEachMember(top, visit);
    return read && atEnd(document);
}

}  // namespace kestrovan::transcript_json
