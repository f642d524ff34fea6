#include "core/ImpactSource.h"
#include "core/IndexedMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kestrovan {
namespace {

using Levels = EnumMap<RuneID, std::int64_t>;

std::vector<std::pair<RuneID, std::int64_t>> entries(const Levels& map) {
    return {map.begin(), map.end()};
}

TEST(EnumMap, BehavesLikeAnOrderedMap) {
    Levels map{{RuneID::fortune, 4}, {RuneID::might, 1}, {RuneID::fortune, 9}};
    // Entries come out by key whatever the order they went in; the first of two wins.
    EXPECT_EQ(entries(map), (std::vector<std::pair<RuneID, std::int64_t>>{{RuneID::might, 1}, {RuneID::fortune, 4}}));
    EXPECT_EQ(map.size(), 2U);
    EXPECT_TRUE(map.contains(RuneID::might));
    EXPECT_FALSE(map.contains(RuneID::vigor));
    EXPECT_EQ(map.find(RuneID::vigor), map.end());
    EXPECT_EQ(map.find(RuneID::fortune)->second, 4);
    EXPECT_THROW(map.at(RuneID::vigor), std::out_of_range);
    EXPECT_THROW(map[static_cast<RuneID>(17)], std::out_of_range);
    EXPECT_FALSE(map.contains(static_cast<RuneID>(17)));

    // operator[] makes a missing entry with the default value; try_emplace keeps an existing one.
    EXPECT_EQ(map[RuneID::insight], 0);
    EXPECT_FALSE(map.try_emplace(RuneID::insight, 5).second);
    map[RuneID::insight] += 3;
    EXPECT_EQ(map.at(RuneID::insight), 3);
    EXPECT_EQ(map.erase(RuneID::might), 1U);
    EXPECT_EQ(map.erase(RuneID::might), 0U);
    EXPECT_EQ(entries(map), (std::vector<std::pair<RuneID, std::int64_t>>{{RuneID::insight, 3}, {RuneID::fortune, 4}}));
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.begin(), map.end());
}

TEST(EnumMap, EqualityLooksOnlyAtEntriesHeld) {
    Levels once{{RuneID::vigor, 2}};
    Levels other{{RuneID::vigor, 2}, {RuneID::might, 7}};
    EXPECT_NE(once, other);
    other.erase(RuneID::might);
    EXPECT_EQ(once, other);
    // A removed entry comes back with the default value, not the old one.
    EXPECT_EQ(other[RuneID::might], 0);
    EXPECT_NE(once, other);
    EXPECT_NE((Levels{{RuneID::vigor, 0}}), Levels{});
    EXPECT_NE((Levels{{RuneID::vigor, 1}}), (Levels{{RuneID::vigor, 2}}));

    Levels odd{{RuneID::might, 1}, {RuneID::vigor, 2}, {RuneID::insight, 3}, {RuneID::fortune, 5}};
    EXPECT_EQ(erase_if(odd, [](const auto& entry) { return entry.second % 2 == 1; }), 3U);
    EXPECT_EQ(odd, (Levels{{RuneID::vigor, 2}}));
}

TEST(ImpactMap, EverySourceHasOnePlaceInSourceOrder) {
    for (std::size_t p = 0; p < ImpactIndex::count; ++p) {
        const ImpactSource source = ImpactIndex::keyAt(p);
        EXPECT_EQ(ImpactIndex::position(source), p) << source.encoded();
        if (p + 1 < ImpactIndex::count) {
            EXPECT_LT(source, ImpactIndex::keyAt(p + 1)) << source.encoded();
        }
    }
    EXPECT_EQ(ImpactIndex::keyAt(0), ImpactSource::heroClass(HeroClass::warrior));
    EXPECT_EQ(ImpactIndex::keyAt(ImpactIndex::count - 1), ImpactSource::runePower());

    // An identifier outside its enumeration has no place, even where the next case's would be.
    ImpactMap map{{ImpactSource::upgrade(UpgradeID::cleave), 2}};
    const auto stray = ImpactSource::heroClass(static_cast<HeroClass>(caseCount<HeroClass>()));
    EXPECT_FALSE(map.contains(stray));
    EXPECT_THROW(map[stray], std::out_of_range);
    EXPECT_EQ(map.size(), 1U);
}

}  // namespace
}  // namespace kestrovan
