/*
 * Turns the JSON of zones and links into two maps and answers place queries from them. parse()
 * throws at the first member of the wrong shape and read() turns that into an empty optional, so a
 * table is whole or absent. coordinate() tries the identifier, then its alias, then the offset
 * alone.
 */
#include "sky/TimeZoneTable.h"

#include "base/AtomicFile.h"
#include "base/JsonCodec.h"
#include "base/Resources.h"

#include <vector>

namespace kestrovan {

namespace {

TimeZoneTable parse(const Json& document) {
    TimeZoneTable table;
    table.version = readString(requiredMember(document, "version"));

    const Json& zones = requiredMember(document, "zones");
    if (!zones.is_object()) {
        throw JsonError("\"zones\" is not an object");
    }
    for (const auto& [identifier, place] : zones.items()) {
        const std::vector<int> numbers = readArray<int>(place, "integers", readInt);
        if (numbers.size() != 2) {
            throw JsonError("zone " + identifier + " does not hold two integers");
        }
        table.zones[identifier] = {numbers[0], numbers[1]};
    }

    const Json& links = requiredMember(document, "links");
    if (!links.is_object()) {
        throw JsonError("\"links\" is not an object");
    }
    for (const auto& [target, aliases] : links.items()) {
        // The document lists aliases under their target; the map is turned round so that an alias
        // is found directly. An alias listed under two targets keeps the one assigned last.
        for (std::string& alias : readArray<std::string>(aliases, "strings", readString)) {
            table.aliases[std::move(alias)] = target;
        }
    }
    return table;
}

// Keeps the last non-empty segment, with underscores as spaces: "America/New_York" gives "New
// York", and a trailing slash changes nothing. An identifier that is empty or only slashes gives
// none.
std::optional<std::string> cityOf(std::string_view identifier) {
    std::string_view last;
    while (!identifier.empty()) {
        const auto slash = identifier.find('/');
        const std::string_view segment = identifier.substr(0, slash);
        if (!segment.empty()) {
            last = segment;
        }
        identifier = slash == std::string_view::npos ? std::string_view{} : identifier.substr(slash + 1);
    }
    if (last.empty()) {
        return std::nullopt;
    }
    std::string city(last);
    for (char& c : city) {
        if (c == '_') {
            c = ' ';
        }
    }
    return city;
}

}  // namespace

std::optional<TimeZoneTable> TimeZoneTable::read(std::string_view data) {
    const Json document = Json::parse(data, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        return std::nullopt;
    }
    try {
        return parse(document);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

std::optional<TimeZoneTable> TimeZoneTable::load(const std::filesystem::path& path) {
    std::string bytes;
    if (readFileLimited(path, maxFileBytes, bytes)) {
        return std::nullopt;
    }
    return read(bytes);
}

const std::optional<TimeZoneTable>& TimeZoneTable::bundled() {
    // A failed load is kept too and not tried again.
    static const std::optional<TimeZoneTable> table = load(resourceRoot() / "zones.json");
    return table;
}

ZoneCoordinate TimeZoneTable::coordinate(std::string_view identifier, std::int64_t offsetSeconds) const {
    auto entry = zones.find(identifier);
    if (entry == zones.end()) {
        if (const auto alias = aliases.find(identifier); alias != aliases.end()) {
            // One step only: an alias of an alias is not followed and ends at the offset.
            entry = zones.find(alias->second);
        }
    }
    if (entry == zones.end()) {
        return offsetCoordinate(offsetSeconds);
    }
    const auto [latitude, longitude] = entry->second;
    // Stored tenths become degrees, 525 giving 52.5. The city comes from the entry found, so an
    // alias shows its target's city.
    return {latitude / 10.0, longitude / 10.0, cityOf(entry->first), true};
}

ZoneCoordinate TimeZoneTable::offsetCoordinate(std::int64_t offsetSeconds) {
    // Dividing as doubles keeps part hours: 19800 s is 5.5 hours, so 82.5 degrees east.
    return {0, static_cast<double>(offsetSeconds) / 3600 * 15, std::nullopt, false};
}

}  // namespace kestrovan
