/*
 * Checks the text keys that say where damage or support came from, and the run records that store
 * amounts under them. A source is encoded to a key and read back by fromEncoded, which gives no
 * value for an unknown key, while the JSON readers on top of it turn that into a JsonError. The
 * record tests then cover which sources topImpacts shows and which members a record writes.
 */
#include "base/JsonCodec.h"
#include "core/ImpactSource.h"
#include "core/RunRecord.h"

#include "StateFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrovan {
namespace {

// Lists the two sources without an identifier and then one for each case of five enumerations. New
// cases join by themselves through allCases, but a new kind of source needs its own loop here.
std::vector<ImpactSource> everySource() {
    std::vector<ImpactSource> sources{ImpactSource::basicAttack(), ImpactSource::runePower()};
    for (auto c : allCases<HeroClass>()) sources.push_back(ImpactSource::heroClass(c));
    for (auto u : allCases<UpgradeID>()) sources.push_back(ImpactSource::upgrade(u));
    for (auto e : allCases<EvolutionID>()) sources.push_back(ImpactSource::evolution(e));
    for (auto r : allCases<RuneID>()) sources.push_back(ImpactSource::rune(r));
    for (auto s : allCases<SpiritID>()) sources.push_back(ImpactSource::spirit(s));
    return sources;
}

TEST(ImpactSource, EveryKeyReadsBackToItsSource) {
    const auto sources = everySource();
    // The sum is 52: the two single sources, then classes, upgrades, evolutions, runes and
    // spirits.
    EXPECT_EQ(sources.size(), 2u + 5 + 27 + 6 + 4 + 8);
    for (const ImpactSource& source : sources) {
        EXPECT_EQ(ImpactSource::fromEncoded(source.encoded()), source) << source.encoded();
    }
    EXPECT_EQ(ImpactSource::heroClass(HeroClass::warrior).encoded(), "class.warrior");
    EXPECT_EQ(ImpactSource::upgrade(UpgradeID::edgeCase).encoded(), "upgrade.edgeCase");
    EXPECT_EQ(ImpactSource::evolution(EvolutionID::zeroDay).encoded(), "evolution.zeroDay");
    EXPECT_EQ(ImpactSource::rune(RuneID::might).encoded(), "rune.might");
    EXPECT_EQ(ImpactSource::spirit(SpiritID::emberwisp).encoded(), "spirit.emberwisp");
}

TEST(ImpactSource, KeysThatNameNoSource) {
    // The names are matched exactly, capitals included, and a separator too many in the middle or
    // at the end is refused. The key rune.power names nothing, because power is no RuneID and
    // runePower() is encoded differently.
    for (const char* text : {"class.", ".mage", "class", "Class.mage", "class.mage.x", "", ".", "rune.power",
                             "basicattack", "basicAttack.", "spirit.Emberwisp", "upgrade..cleave", "skill.cleave"}) {
        EXPECT_FALSE(ImpactSource::fromEncoded(text).has_value()) << text;
    }
    EXPECT_EQ(ImpactSource::fromEncoded("class.mage"), ImpactSource::heroClass(HeroClass::mage));
    // Leading separators are passed over when the key is cut.
    EXPECT_EQ(ImpactSource::fromEncoded("..class.mage"), ImpactSource::heroClass(HeroClass::mage));
}

TEST(ImpactSource, JsonRefusesUnknownKeysWithTheirText) {
    // EXPECT_THROW cannot look at the message, so the exception is caught by hand. FAIL covers the
    // case where nothing is thrown, which would otherwise pass unnoticed.
    try {
        readImpactSource(Json("rune.power"));
        FAIL() << "read an unknown source";
    } catch (const JsonError& error) {
        EXPECT_STREQ(error.what(), "Unknown impact source rune.power");
    }
    EXPECT_THROW(readImpactSource(Json(3)), JsonError);

    const auto map = readImpactMap(Json::parse(R"({"basicAttack": 12.5, "upgrade.cleave": 3})"));
    EXPECT_EQ(map, (ImpactMap{{ImpactSource::basicAttack(), 12.5}, {ImpactSource::upgrade(UpgradeID::cleave), 3}}));
    // A single unknown key refuses the whole map, so no amount is dropped in silence.
    EXPECT_THROW(readImpactMap(Json::parse(R"({"basicAttack": 12.5, "upgrade.cleave": 3, "upgrade.unknown": 1})")),
                 JsonError);
    EXPECT_THROW(readImpactMap(Json::parse(R"({"basicAttack": "12.5"})")), JsonError);
}

TEST(RunRecord, TopImpactsShowTheBuildLargestFirst) {
    RunRecord record;
    record.damageBySource = {{ImpactSource::heroClass(HeroClass::warrior), 50},
                             {ImpactSource::spirit(SpiritID::emberwisp), 500},
                             {ImpactSource::basicAttack(), 400},
                             {ImpactSource::upgrade(UpgradeID::cleave), 50},
                             {ImpactSource::rune(RuneID::might), 10},
                             {ImpactSource::runePower(), 5}};
    using Impact = RunRecord::Impact;
    // The spirit with 500 and the basic attack with 400 are the largest entries, yet both are
    // passed over. The two entries of 50 tie and come out in source order, the class before the
    // upgrade.
    EXPECT_EQ(record.topImpacts(3), (std::vector<Impact>{{ImpactSource::heroClass(HeroClass::warrior), 50},
                                                         {ImpactSource::upgrade(UpgradeID::cleave), 50},
                                                         {ImpactSource::rune(RuneID::might), 10}}));
    // Four of the six entries qualify, the rune power among them, and a limit above that number
    // returns what there is.
    EXPECT_EQ(record.topImpacts(6).size(), 4u);
    EXPECT_TRUE(record.topImpacts(0).empty());
}

TEST(RunRecord, JsonWritesOptionalMembersOnlyWhenPresent) {
    RunRecord record = fixtures::finishedRun();
    record.deaths.reset();
    record.killsByKind.reset();
    const Json json = toJson(record);
    EXPECT_FALSE(json.contains("deaths"));
    EXPECT_FALSE(json.contains("killsByKind"));
    // This member is not reset above, so the check relies on finishedRun leaving goldEarned unset.
    EXPECT_FALSE(json.contains("goldEarned"));
    EXPECT_EQ(json["goldSpent"], 99.25);
    EXPECT_EQ(json["decisions"][0], Json::parse(R"({"automatic": true, "heroLevel": 9, "picked": 1,
        "runTick": 300, "offered": ["upgrade:fireball", "evolution:forkBomb"]})"));
    // Reading must leave the missing members absent; filling in zero or an empty map would make
    // the records unequal.
    EXPECT_EQ(readRunRecord(json), record);
}

}  // namespace
}  // namespace kestrovan
