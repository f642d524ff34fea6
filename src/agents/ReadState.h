#pragma once

// What an agent's transcript reader remembers between passes and across
// launches: a cursor per transcript file, the day its counters belong to,
// the output tokens counted that day and the record ids already counted.

#include "agents/Calendar.h"
#include "agents/CompactMap.h"
#include "base/JsonFwd.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestrovan {

struct ReadState {
    // How far one transcript file has been read.
    struct Cursor {
        std::uint64_t fileNumber = 0;                      // the file system's file number when last read
        std::uint64_t size = 0;                            // the file's size in bytes when last read
        std::chrono::system_clock::time_point modified{};  // its modification date when last read
        std::uint64_t offset = 0;                          // first byte of the first unread line
        bool heldBack = false;  // stopped in front of a record stamped a little in the future

        friend bool operator==(const Cursor&, const Cursor&) = default;
    };

    CompactMap<Cursor> cursors;                                         // keyed by key(for) of the file's relative name
    std::optional<std::string> day;                                     // the day the counters below belong to
    std::int64_t totalToday = 0;                                        // output tokens counted on `day`
    std::optional<std::chrono::system_clock::time_point> lastTokensAt;  // latest record that added tokens
    CompactMap<std::int64_t> counted;    // record id -> highest output already counted on `day`
    std::int64_t unknownLinesToday = 0;  // marker lines the reader did not understand
    std::int64_t recordsToday = 0;       // lines turned into token records

    friend bool operator==(const ReadState&, const ReadState&) = default;

    // The 32 lower-case hexadecimal digits of the first 16 bytes of the
    // SHA-256 digest of the name's UTF-8 bytes.
    static std::string key(std::string_view name);

    // The day text "YYYY-MM-DD" of the instant in the calendar's time zone.
    static std::string dayOf(std::chrono::system_clock::time_point instant, const Calendar& calendar);

    // Moves the counters to the day `newDay`; the cursors stay. Nothing
    // changes when the state already belongs to that day.
    void startDay(const std::string& newDay);

    // Marker lines were met on the day, and not one of them was a record.
    bool looksUnrecognized() const { return unknownLinesToday > 0 && recordsToday == 0; }
};

// Instants in the agents file: seconds since 1970 as a number with fraction.
Json instantToJson(std::chrono::system_clock::time_point instant);
std::chrono::system_clock::time_point readInstant(const Json& value);

// JSON of a read state and its cursor; reading is strict (JsonError).
void to_json(Json& json, const ReadState::Cursor& cursor);
void from_json(const Json& json, ReadState::Cursor& cursor);
void to_json(Json& json, const ReadState& state);
void from_json(const Json& json, ReadState& state);

// Appends the compact JSON text of the state, the very bytes of
// Json(state).dump(), without building the JSON tree: a day of many
// transcripts and records writes out in little more memory than its text.
// Throws what dump() throws (a text that is not UTF-8). `spill`, when given,
// is called after each record and cursor and may take the text so far out of
// `out`, so that the text need not be held whole.
void appendJson(std::string& out, const ReadState& state, const std::function<void(std::string&)>& spill = {});

}  // namespace kestrovan
