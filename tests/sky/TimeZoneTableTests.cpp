/*
 * Checks how TimeZoneTable reads zones and aliases from JSON and answers an identifier and a UTC
 * offset with a coordinate. The numbers of a zone are tenths of a degree, latitude first. An
 * identifier is sought among the zones, then among the aliases; failing both, the answer lies on
 * the equator at the longitude that fits the offset. read() takes text and load() a file, and both
 * give a result that tests false when they refuse their input.
 */
#include "sky/TimeZoneTable.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kestrovan {
namespace {

// Each link lists the aliases of the zone that is its key. Asia/Kolkata is both a zone and an
// alias of Lisbon, Nowhere/Target has no zone entry, and Asia/Calcutta is an alias that is itself
// used as a target.
const char* const fixture = R"({
  "version": "test",
  "zones": {"Asia/Kolkata": [225, 884], "Europe/Lisbon": [387, -91],
            "America/Argentina/Buenos_Aires": [-346, -585], "Etc/": [0, 0]},
  "links": {"Asia/Kolkata": ["Asia/Calcutta"], "Europe/Lisbon": ["Portugal", "Asia/Kolkata"],
            "Nowhere/Target": ["Lost/Alias"], "Asia/Calcutta": ["Twice/Removed"]},
  "comment": "ignored"
})";

TEST(TimeZoneTable, ShippedTableIsAccepted) {
    const auto& table = TimeZoneTable::bundled();
    ASSERT_TRUE(table);
    EXPECT_GT(table->zones.size(), 300u);
    const ZoneCoordinate calcutta = table->coordinate("Asia/Calcutta", 19800);
    EXPECT_EQ(calcutta.city, "Kolkata");
    EXPECT_TRUE(calcutta.fromTable);
    // The offsets differ, 19800 and 0, yet the answers are equal: the offset plays no part once an
    // entry is found.
    EXPECT_EQ(calcutta, table->coordinate("Asia/Kolkata", 0));
    EXPECT_EQ(table->coordinate("Europe/Lisbon", 0), (ZoneCoordinate{38.7, -9.1, "Lisbon", true}));
}

TEST(TimeZoneTable, Coordinates) {
    const auto table = TimeZoneTable::read(fixture);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->version, "test");
    struct Case {
        const char* identifier;
        std::int64_t offset;
        ZoneCoordinate expected;
    };
    // The fallback longitude is 15 degrees for each hour, so 19800 seconds give 19800 / 240 =
    // 82.5. The city is the last part of the zone's name with underscores as spaces, and for
    // "Etc/" the part before the slash. Case matters in a lookup.
    const Case cases[] = {
        {"Asia/Calcutta", 0, {22.5, 88.4, "Kolkata", true}},
        // An identifier with an entry is never looked up among the aliases.
        {"Asia/Kolkata", 0, {22.5, 88.4, "Kolkata", true}},
        {"Portugal", 0, {38.7, -9.1, "Lisbon", true}},
        {"America/Argentina/Buenos_Aires", 0, {-34.6, -58.5, "Buenos Aires", true}},
        // Aliases are followed one step only, and a target without entry falls back.
        {"Twice/Removed", 3600, {0, 15, std::nullopt, false}},
        {"Lost/Alias", -18000, {0, -75, std::nullopt, false}},
        {"UTC", 0, {0, 0, std::nullopt, false}},
        {"Asia/Unknown", 19800, {0, 82.5, std::nullopt, false}},
        {"asia/kolkata", 0, {0, 0, std::nullopt, false}},
        {"Etc/", 0, {0, 0, "Etc", true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table->coordinate(c.identifier, c.offset), c.expected) << c.identifier;
    }
}

TEST(TimeZoneTable, RefusesAnyDeviation) {
    const char* const refused[] = {
        R"({"version": "x", "zones": {"A/B": [1, 2, 3]}, "links": {}})",
        R"({"version": "x", "zones": {"A/B": [1]}, "links": {}})",
        R"({"version": "x", "zones": {"A/B": [1, 2]}})",
        R"({"zones": {"A/B": [1, 2]}, "links": {}})",
        R"({"version": 1, "zones": {}, "links": {}})",
        R"({"version": "x", "zones": {"A/B": [1.5, 2]}, "links": {}})",
        R"({"version": "x", "zones": {"A/B": ["1", 2]}, "links": {}})",
        R"({"version": "x", "zones": {"A/B": [1, 2]}, "links": {"A/B": "C"}})",
        R"({"version": "x", "zones": {"A/B": [1, 2]}, "links": {"A/B": [3]}})",
        R"({"version": "x", "zones": [], "links": {}})",
        R"({"version": "x", "zones": {"A/B": [1, 2]}, "links": {},)",
        R"([])",
        "",
    };
    for (const char* text : refused) {
        EXPECT_FALSE(TimeZoneTable::read(text)) << text;
    }
    // Whole numbers written with a point count as integers; an empty "links" is valid.
    const auto table = TimeZoneTable::read(R"({"version": "x", "zones": {"A/B": [1.0, -2e1]}, "links": {}})");
    // 1.0 is one tenth of a degree, and -2e1 is -20 tenths, so -2 degrees.
    ASSERT_TRUE(table);
    EXPECT_EQ(table->coordinate("A/B", 0), (ZoneCoordinate{0.1, -2, "B", true}));
}

TEST(TimeZoneTable, LoadRefusesMissingAndOversizedFiles) {
    testing::TempFolder folder;
    EXPECT_FALSE(TimeZoneTable::load(folder.path() / "zones.json"));
    const auto big = folder.path() / "big.json";
    {
        std::ofstream out(big);
        // The padding alone is as long as the limit, so the whole file exceeds it. The required
        // members are there and an extra one is ignored, which leaves the size as the reason to
        // refuse.
        out << R"({"version": "x", "links": {}, "zones": {}, "pad": ")" << std::string(TimeZoneTable::maxFileBytes, ' ')
            << "\"}";
    }
    EXPECT_FALSE(TimeZoneTable::load(big));
}

}  // namespace
}  // namespace kestrovan
