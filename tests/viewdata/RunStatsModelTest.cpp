/*
 * Checks the figures shown for a run: summary tiles, the kill list, damage and support bars, and
 * focus time. Most of the tests fill a RunRecord by hand, pass it to RunStatsModel or ImpactModel
 * and compare the result with the full expected list. The central rules are how unset counters
 * differ from zero, which sources get a bar and in what order, and which total a share is taken
 * from.
 */
#include "viewdata/ImpactModel.h"
#include "viewdata/RunStatsModel.h"

#include "text/UIText.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan {
namespace run_stats_test {

namespace Key = UIText::Key;
using A = TextArgument;
using RunStatsModel::KindCount;
using RunStatsModel::Tiles;

// A fixed locale keeps digit grouping the same on every machine, so 12345 reads "12,345".
const Locale enUS{"en_US"};
const std::string dash(RunStatsModel::missing);

// Builds the expected text from the same key as the model, so rewording the tile does not break
// the tests; only the value inside it is pinned.
std::string spent(const std::string& value) {
    return UIText::text(Key::historyTileGoldSpent, textArguments(A::text(value)), enUS);
}

// Leaves deaths, bossFights, goldEarned, goldSpent and killsByKind unset, like a record saved
// without those counters.
RunRecord oldRecord() {
    RunRecord record;
    record.kills = 12345;
    record.bossesDefeated = 3;
    return record;
}

TEST(RunStatsModelTest, TilesShowDashesOnlyForFinishedRunsSavedWithoutTheCounters) {
    RunRecord onlySpent = oldRecord();
    // One set counter is enough to mark the record as counted, so deaths and gold earned then read
    // "0" instead of a dash.
    onlySpent.goldSpent = 2500;
    RunRecord full = oldRecord();
    full.deaths = 4;
    full.bossFights = 5;
    full.goldEarned = 1234567;
    // A negative amount is shown as 0.
    full.goldSpent = -7;
    full.killsByKind.emplace();
    RunRecord many = oldRecord();
    many.bossesDefeated = 12345;

    // The tiles come in the order deaths, bosses, gold earned, gold spent, kills. An open run
    // shows 0 for unset counters where a finished one shows a dash. Bosses read "3/5" once
    // bossFights is set and plain "3" otherwise. Large gold is shortened, 1234567 to "1.23M",
    // while kills are written out in full.
    const struct {
        const char* what;
        RunRecord record;
        bool open;
        Tiles shown;
    } cases[] = {
        {"finished, old", oldRecord(), false, {dash, "3", dash, spent(dash), "12,345"}},
        {"in progress, old", oldRecord(), true, {"0", "3", "0", spent("0"), "12,345"}},
        {"finished, gold spent only", onlySpent, false, {"0", "3", "0", spent("2,500"), "12,345"}},
        {"finished, every counter", full, false, {"4", "3/5", "1.23M", spent("0"), "12,345"}},
        {"bosses never grouped", many, false, {dash, "12345", dash, spent(dash), "12,345"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunStatsModel::tiles(c.record, c.open, enUS), c.shown) << c.what;
    }
    // An empty kills map still marks a record written with the counters.
    RunRecord emptyKinds = oldRecord();
    emptyKinds.killsByKind.emplace();
    EXPECT_TRUE(RunStatsModel::isCounted(emptyKinds, false));
    EXPECT_FALSE(RunStatsModel::isCounted(oldRecord(), false));
}

TEST(RunStatsModelTest, KillsByKindMostFirstWithTiesInTheKindsOrder) {
    RunRecord record;
    EXPECT_TRUE(RunStatsModel::killsByKind(record).empty());
    // Bat is written before rat here but expected after it, so ties follow the enum and not the
    // order of this list. Slime is dropped for its zero count.
    record.killsByKind = EnumMap<MonsterKind, std::int64_t>{
        {MonsterKind::bat, 4}, {MonsterKind::rat, 4}, {MonsterKind::orc, 9}, {MonsterKind::slime, 0}};
    EXPECT_EQ(RunStatsModel::killsByKind(record),
              (std::vector<KindCount>{{MonsterKind::orc, 9}, {MonsterKind::rat, 4}, {MonsterKind::bat, 4}}));
    // Zero and negative counts give no row, so a map with entries can still produce an empty list.
    record.killsByKind = EnumMap<MonsterKind, std::int64_t>{{MonsterKind::cultist, 0}, {MonsterKind::rat, -2}};
    EXPECT_TRUE(RunStatsModel::killsByKind(record).empty());
}

// One expected bar. The fraction is relative to the largest value in the map, the share to the sum
// of all its values.
struct Expected {
    ImpactSource source;
    double fraction;
    double share;
};

void expectBars(const std::vector<ImpactBar>& bars, const std::vector<Expected>& expected) {
    // ASSERT leaves only this helper, which is enough to keep the loop from indexing past the
    // shorter list; the calling test carries on.
    ASSERT_EQ(bars.size(), expected.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE(expected[i].source.encoded());
        EXPECT_EQ(bars[i].source, expected[i].source);
        EXPECT_DOUBLE_EQ(bars[i].fraction, expected[i].fraction);
        EXPECT_DOUBLE_EQ(bars[i].share, expected[i].share);
    }
}

TEST(ImpactModelTest, TheBuildLeadsAndSpiritsFollowEvenWhenTheyDealtMore) {
    const auto a = ImpactSource::upgrade(UpgradeID::edgeCase);
    const auto b = ImpactSource::upgrade(UpgradeID::cleave);
    const auto hero = ImpactSource::heroClass(HeroClass::mage);
    const auto ember = ImpactSource::spirit(SpiritID::emberwisp);
    const auto knot = ImpactSource::spirit(SpiritID::knotling);
    RunRecord record;
    // The values add up to 850, spirits included. The longest bar is a spirit's 300, so the
    // leading build bars fill only 100/300 of the width even though they come first.
    record.damageBySource = {{a, 100},  {b, 100}, {ember, 300}, {knot, 300}, {ImpactSource::basicAttack(), 0},
                             {hero, 50}};
    const auto bars = ImpactModel::bars(record);
    // Equal values by key text: "spirit.emberwisp" < "spirit.knotling", "upgrade.cleave" < "upgrade.edgeCase".
    expectBars(bars.damage, {{b, 1.0 / 3, 100.0 / 850},
                             {a, 1.0 / 3, 100.0 / 850},
                             {hero, 50.0 / 300, 50.0 / 850},
                             {ember, 1, 300.0 / 850},
                             {knot, 1, 300.0 / 850}});
    EXPECT_DOUBLE_EQ(bars.damage[0].value, 100);
    EXPECT_TRUE(bars.support.empty());
}

TEST(ImpactModelTest, OnlySixOfTheBuildAreListedButAllCountInTheShares) {
    RunRecord record;
    // Given 10 to 80 in this order, the six largest run from stackOverflow with 80 down to
    // edgeCase with 30. The 10 and 20 that get no bar still belong to the total of 360.
    const UpgradeID upgrades[] = {UpgradeID::overclock,        UpgradeID::redundancy,   UpgradeID::edgeCase,
                                  UpgradeID::criticalPath,     UpgradeID::cacheHit,     UpgradeID::billableHours,
                                  UpgradeID::garbageCollector, UpgradeID::stackOverflow};
    double value = 10;
    for (const UpgradeID upgrade : upgrades) {
        record.damageBySource[ImpactSource::upgrade(upgrade)] = value;
        value += 10;  // 10 ... 80, total 360
    }
    record.damageBySource[ImpactSource::runePower()] = 0;
    const auto bars = ImpactModel::bars(record);
    ASSERT_EQ(bars.damage.size(), 6u);
    EXPECT_EQ(bars.damage.front().source, ImpactSource::upgrade(UpgradeID::stackOverflow));
    EXPECT_DOUBLE_EQ(bars.damage.front().share, 80.0 / 360);
    EXPECT_EQ(bars.damage.back().source, ImpactSource::upgrade(UpgradeID::edgeCase));
    EXPECT_DOUBLE_EQ(bars.damage.back().fraction, 30.0 / 80);
}

TEST(ImpactModelTest, ZeroAndEmptyMapsGiveZeroBarsOrNone) {
    RunRecord record;
    EXPECT_EQ(ImpactModel::bars(record), ImpactModel::Bars{});

    const auto rune = ImpactSource::rune(RuneID::vigor);
    const auto hero = ImpactSource::heroClass(HeroClass::cleric);
    // With nothing above zero, both the largest value and the total are 0, and the result must be
    // 0 and not a division by zero. The hero keeps its empty bar, while the spirit gets none.
    record.damageBySource = {{hero, 0}, {ImpactSource::spirit(SpiritID::wingmate), 0}};
    record.supportBySource = {{rune, 0}};
    const auto bars = ImpactModel::bars(record);
    expectBars(bars.damage, {{hero, 0, 0}});
    expectBars(bars.support, {{rune, 0, 0}});

    // Support keeps every entry, largest first, ties by key text.
    const auto spirit = ImpactSource::spirit(SpiritID::knotling);
    // The total is 30 and the largest value 20, so an entry of 5 gets the fraction 5/20 = 0.25 and
    // the share 5/30.
    record.supportBySource = {{rune, 5}, {spirit, 20}, {hero, 5}};
    expectBars(ImpactModel::bars(record).support,
               {{spirit, 1, 20.0 / 30}, {hero, 0.25, 5.0 / 30}, {rune, 0.25, 5.0 / 30}});
}

TEST(ImpactModelTest, FocusIsWholeMinutesBelowAnHourThenWholeHours) {
    using F = ImpactModel::FocusParts;
    // Both units round down: 3599 s is 59 min, and 7199 s is still 1 h. Negative input counts as
    // 0, down to the smallest integer. The largest one divided by 3600 gives 2562047788015215,
    // which the text shows without grouping.
    const struct {
        std::int64_t seconds;
        F parts;
        const char* text;
    } cases[] = {
        {-5, F::minutes(0), "0 min"},
        {0, F::minutes(0), "0 min"},
        {59, F::minutes(0), "0 min"},
        {3599, F::minutes(59), "59 min"},
        {3600, F::hours(1), "1 h"},
        {7199, F::hours(1), "1 h"},
        {7200, F::hours(2), "2 h"},
        {std::numeric_limits<std::int64_t>::min(), F::minutes(0), "0 min"},
        {std::numeric_limits<std::int64_t>::max(), F::hours(2562047788015215), "2562047788015215 h"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImpactModel::focusParts(c.seconds), c.parts) << c.seconds;
        EXPECT_EQ(ImpactModel::focusText(c.seconds, enUS), c.text) << c.seconds;
    }
}

}  // namespace run_stats_test
}  // namespace kestrovan
