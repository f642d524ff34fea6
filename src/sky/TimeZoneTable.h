#pragma once

// A representative place for each time zone, read from zones.json, for when
// the player's real location is unknown. A zone without an entry is placed on
// the equator at the longitude of its offset from GMT.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kestrovan {

struct ZoneCoordinate {
    double latitude = 0;
    double longitude = 0;
    // The place's name for display: the last segment of the zone identifier.
    std::optional<std::string> city;
    // True when the place came from the table, false when it was estimated from the offset.
    bool fromTable = false;

    friend bool operator==(const ZoneCoordinate&, const ZoneCoordinate&) = default;
};

struct TimeZoneTable {
    std::string version;
    // Identifier to (latitude × 10, longitude × 10).
    std::map<std::string, std::array<int, 2>, std::less<>> zones;
    // Alias identifier to the identifier whose place it shares.
    std::map<std::string, std::string, std::less<>> aliases;

    // The largest zones.json that is read.
    static constexpr std::size_t maxFileBytes = 1 << 20;

    // Reads a whole zones.json; none when anything in it is refused.
    static std::optional<TimeZoneTable> read(std::string_view data);
    // Reads the file at `path` (at most maxFileBytes); none when it is missing,
    // unreadable, too large or refused.
    static std::optional<TimeZoneTable> load(const std::filesystem::path& path);
    // The table of the program's resources, read once on first use.
    static const std::optional<TimeZoneTable>& bundled();

    // The place of a zone, given the zone's current offset from GMT in seconds
    // (positive east of Greenwich).
    ZoneCoordinate coordinate(std::string_view identifier, std::int64_t offsetSeconds) const;

    // The place estimated from an offset alone: the equator, 15 degrees of
    // longitude per hour.
    static ZoneCoordinate offsetCoordinate(std::int64_t offsetSeconds);

    friend bool operator==(const TimeZoneTable&, const TimeZoneTable&) = default;
};

}  // namespace kestrovan
