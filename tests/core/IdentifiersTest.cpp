/*
 * Fixes the text names, the number of cases and the order of the game's enumerations, on which
 * saved documents and index lookups depend. One template walks an enumeration and checks each case
 * in both directions, and further tests pin single positions, the ranking of rarities and the land
 * for a stage. The last test builds on the same names, used as the keys of JSON maps.
 */
#include "base/JsonCodec.h"
#include "core/Identifiers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kestrovan {
namespace {

// Walks the numbers from 0 up to caseCount, which needs cases numbered without gaps. ASSERT_EQ
// leaves only this helper on a wrong count, so the caller still goes on to the next enumeration.
template <GameEnum E>
void expectEveryRawValueRoundTrips(std::size_t expectedCount) {
    ASSERT_EQ(caseCount<E>(), expectedCount) << EnumInfo<E>::typeName;
    for (std::size_t i = 0; i < caseCount<E>(); ++i) {
        const auto value = static_cast<E>(i);
        const std::string raw(rawValue(value));
        EXPECT_EQ(enumFromRaw<E>(raw), value) << raw;
        EXPECT_EQ(Json(value), Json(raw));
        EXPECT_EQ(Json(raw).get<E>(), value);
        // Near misses convert to nothing.
        std::string upper = raw;
        // The near miss works only if a raw value starts with a small letter; otherwise upper
        // would equal raw and be found. The cast to unsigned char is needed because toupper is
        // undefined for negative values.
        upper[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[0])));
        EXPECT_FALSE(enumFromRaw<E>(upper).has_value()) << upper;
        EXPECT_FALSE(enumFromRaw<E>(raw + " ").has_value()) << raw;
    }
    EXPECT_FALSE(enumFromRaw<E>("").has_value());
}

TEST(Identifiers, EveryEnumerationHasItsCasesAndRawValues) {
    expectEveryRawValueRoundTrips<HeroClass>(5);
    expectEveryRawValueRoundTrips<Land>(5);
    expectEveryRawValueRoundTrips<MonsterKind>(21);
    expectEveryRawValueRoundTrips<BossKind>(6);
    expectEveryRawValueRoundTrips<Slot>(3);
    expectEveryRawValueRoundTrips<Rarity>(4);
    expectEveryRawValueRoundTrips<UpgradeTag>(3);
    expectEveryRawValueRoundTrips<UpgradeID>(27);
    expectEveryRawValueRoundTrips<EvolutionID>(6);
    expectEveryRawValueRoundTrips<RuneID>(4);
    expectEveryRawValueRoundTrips<SpiritID>(8);
    expectEveryRawValueRoundTrips<AchievementID>(10);
    expectEveryRawValueRoundTrips<Agent>(9);
    expectEveryRawValueRoundTrips<AutoChooseProfile>(4);
    expectEveryRawValueRoundTrips<BossLossTier>(3);
    expectEveryRawValueRoundTrips<Stat>(8);
}

TEST(Identifiers, DeclarationOrderIsKept) {
    // Positions are checked at the ends and in the middle, because a case inserted or moved shifts
    // those after it even when the names stay the same.
    EXPECT_EQ(rawValue(allCases<UpgradeID>().front()), "overclock");
    EXPECT_EQ(rawValue(allCases<UpgradeID>().back()), "lullaby");
    EXPECT_EQ(rawValue(allCases<MonsterKind>()[11]), "broodBeetle");
    EXPECT_EQ(rawValue(allCases<Agent>()[3]), "geminiCLI");
    EXPECT_EQ(rawValue(allCases<EvolutionID>()[5]), "viralLoop");
    EXPECT_EQ(rawValue(Stat::damageReduction), "damageReduction");
}

TEST(Identifiers, RarityRanksInOrder) {
    EXPECT_LT(Rarity::epic, Rarity::legendary);
    EXPECT_LT(Rarity::common, Rarity::rare);
    EXPECT_EQ(index(Rarity::legendary), 3);
    EXPECT_EQ(index(Rarity::common), 0);
}

TEST(Identifiers, LandFollowsTheChapterOfTheStage) {
    struct Case {
        std::int64_t maxStage;
        std::int64_t bossEvery;
        Land land;
    };
    // The chapter is (maxStage - 1) / bossEvery, and the five lands repeat. Stage 81 gives 80 / 20
    // = 4, the dungeon; stage 101 gives 5, which wraps to 0, the ruins. Stages below 1 give the
    // first land, and a bossEvery of 0 or less counts as 1.
    const Case cases[] = {
        {1, 20, Land::ruins},    {20, 20, Land::ruins},    {21, 20, Land::forest}, {81, 20, Land::dungeon},
        {101, 20, Land::ruins},  {0, 20, Land::ruins},     {-7, 20, Land::ruins},  {3, 0, Land::mountain},
        {3, -5, Land::mountain}, {41, 20, Land::mountain}, {61, 20, Land::beach},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(landOf(c.maxStage, c.bossEvery), c.land) << c.maxStage << " / " << c.bossEvery;
    }
    // Stage 40 still belongs to chapter 1, since 39 / 20 = 1; dividing 40 itself would give 2.
    EXPECT_EQ(landChapter(40, 20), 1);
}

TEST(Identifiers, MapsKeyedByEnumerationRefuseUnknownKeys) {
    const auto decodeInt = [](const Json& value) { return readInt(value); };
    // The library makes an object of this list because each element is a pair that starts with a
    // text.
    const Json good = {{"overclock", 2}, {"lullaby", 1}};
    const auto map = enumMapFromJson<UpgradeID, int>(good, decodeInt);
    EXPECT_EQ(map, (std::map<UpgradeID, int>{{UpgradeID::overclock, 2}, {UpgradeID::lullaby, 1}}));
    EXPECT_EQ(enumMapToJson(map, [](int v) { return Json(v); }), good);

    Json bad = good;
    bad["Overclock"] = 1;
    // One bad key refuses the whole map, though the other two entries are readable. The extra
    // parentheses keep the macro from splitting its argument at the comma between the template
    // arguments.
    EXPECT_THROW((enumMapFromJson<UpgradeID, int>(bad, decodeInt)), JsonError);
    EXPECT_THROW((enumMapFromJson<UpgradeID, int>(Json::array(), decodeInt)), JsonError);
}

}  // namespace
}  // namespace kestrovan
