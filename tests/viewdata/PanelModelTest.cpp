/*
 * Checks the functions that turn game values into what the panel shows: numbers, rest times, mana
 * lines, bars, gear cells, upgrade cards and tab dots. Inputs go in directly and there is no
 * shared game state; where a limit belongs to the game, the expected value is computed from the
 * standard rules, so tuning those does not break the test. Many cases feed in NaN, infinity or the
 * ends of the integer range, because the display code must still return something sensible for
 * them.
 */
#include "viewdata/PanelModel.h"

#include "core/Catalog.h"
#include "text/GameText.h"
#include "text/UIText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrovan {
namespace {

namespace Key = UIText::Key;
using A = TextArgument;

// Fixed so that the separators and suffixes in the expected strings do not depend on the machine's
// own locale.
const Locale enUS{"en_US"};
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// Adding one to this overflows a signed integer, so functions given it must clamp before they add.
constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();

TEST(PanelModelNumberTest, GroupsWholeNumbersAndCompactsMillions) {
    const struct {
        double value;
        const char* shown;
    } cases[] = {
        {0, "0"},
        {-3, "0"},
        {-inf, "0"},
        {inf, "0"},
        {nan, "0"},
        {1234.9, "1,234"},
        {999999.99, "999,999"},
        {1e6, "1M"},
        {1234567, "1.23M"},
        {25e6, "25M"},
        {999.4e6, "999M"},
        {3.5e9, "3.5B"},
        {7e12, "7T"},
    };
    // Below a million the value is cut, not rounded, and grouped: 999999.99 stays 999,999 and does
    // not jump to a million. From a million on it shows three significant digits at most, so
    // 1234567 becomes 1.23M. Negative and non-finite values show as 0.
    for (const auto& c : cases) {
        EXPECT_EQ(PanelModel::number(c.value, enUS), c.shown) << c.value;
    }
    // Far past the named suffixes it still gives a number, never a crash.
    EXPECT_FALSE(PanelModel::number(1e300, enUS).empty());
    EXPECT_FALSE(PanelModel::number(std::numeric_limits<double>::max(), enUS).empty());
}

TEST(PanelModelNumberTest, RestShowsMinutesThenHours) {
    const struct {
        double seconds;
        const char* shown;
    } cases[] = {
        {59, "0 min"},    {-120, "0 min"}, {nan, "0 min"},         {inf, "0 min"}, {60, "1 min"},
        {3599, "59 min"}, {3600, "1 hr"},  {5400, "1 hr, 30 min"}, {7200, "2 hr"},
    };
    // Seconds are cut to whole minutes, so 59 is still 0 min and 3599 is 59 min. From an hour on
    // both units appear, 5400 being 1 hr, 30 min, but a zero minute part is dropped.
    for (const auto& c : cases) {
        EXPECT_EQ(PanelModel::restText(c.seconds, enUS), c.shown) << c.seconds;
    }
    EXPECT_FALSE(PanelModel::restText(1e300, enUS).empty());
    EXPECT_FALSE(PanelModel::restText(std::numeric_limits<double>::max(), enUS).empty());
}

std::string manaMinutes(SpiritID spirit, std::int64_t minutes) {
    return UIText::text(Key::battleManaMinutes, {A::text(GameText::name(spirit)), A::count(minutes)});
}

TEST(PanelModelManaTest, SpiritsShareAgentsAndMinutesStartAtSixtySeconds) {
    const Rules& rules = Rules::standard();
    // Geminis's two agents here, geminiCLI and antigravity, feed one spirit with 30 + 40 = 70
    // seconds, while codex with zero seconds gets no entry. That leaves two spirits from four
    // agents.
    const ManaLine line = PanelModel::manaSummary(
        {{Agent::claudeCode, 59}, {Agent::codex, 0}, {Agent::geminiCLI, 30}, {Agent::antigravity, 40}}, {}, rules);
    ASSERT_EQ(line.spirits.size(), 2u);
    EXPECT_EQ(line.spirits[0].spirit, spirit(Agent::claudeCode));
    EXPECT_EQ(line.spirits[0].text,
              UIText::text(Key::battleManaUnderMinute, {A::text(GameText::name(spirit(Agent::claudeCode)))}));
    EXPECT_EQ(line.spirits[1].spirit, SpiritID::twinmote);
    EXPECT_EQ(line.spirits[1].text, manaMinutes(SpiritID::twinmote, 1));
    // The fraction is measured against a full store in seconds, which is the cap in points times
    // the seconds per point.
    EXPECT_DOUBLE_EQ(line.spirits[1].fraction, 70 / (rules.manaCap * static_cast<double>(rules.manaSecondsPerPoint)));
    // The 59 and 70 seconds come to 2 points, out of a cap of 100.
    EXPECT_EQ(line.total, UIText::text(Key::battleMana, {A::count(2), A::count(100)}));

    const ManaLine sixty = PanelModel::manaSummary({{Agent::codex, 60}}, {}, rules);
    ASSERT_EQ(sixty.spirits.size(), 1u);
    EXPECT_EQ(sixty.spirits[0].text, manaMinutes(spirit(Agent::codex), 1));
}

TEST(PanelModelManaTest, TotalAndFractionsStopAtTheCap) {
    const Rules& rules = Rules::standard();
    // Both agents belong to the same spirit, so a plain sum of these two values would overflow.
    // The result must settle at a full bar and at 100 of 100.
    const ManaLine line = PanelModel::manaSummary({{Agent::geminiCLI, huge}, {Agent::antigravity, huge}}, {}, rules);
    ASSERT_EQ(line.spirits.size(), 1u);
    EXPECT_EQ(line.spirits[0].fraction, 1.0);
    EXPECT_EQ(line.total, UIText::text(Key::battleMana, {A::count(100), A::count(100)}));
}

TEST(PanelModelManaTest, LineShowsWhileConnectedOrManaLeft) {
    const Rules& rules = Rules::standard();
    // A connected agent is enough for the line to appear, even with no mana and so no spirits in
    // it. Without a connection, leftover seconds keep it: 0 hides the line, 5 shows it.
    const auto connected = PanelModel::manaLine({}, {{Agent::codex, AgentStatus::connected()}}, rules);
    ASSERT_TRUE(connected.has_value());
    EXPECT_TRUE(connected->spirits.empty());
    EXPECT_FALSE(PanelModel::manaLine({{Agent::codex, 0}}, {{Agent::codex, AgentStatus::notConnected()}}, rules));
    EXPECT_TRUE(PanelModel::manaLine({{Agent::codex, 5}}, {{Agent::codex, AgentStatus::reconnect()}}, rules));
}

TEST(PanelModelManaTest, EarnedTodayCountsOnlyToday) {
    const Rules& rules = Rules::standard();
    ManaLedger ledger;
    // The amount is in seconds and counts only when the ledger's day equals the day asked for.
    // With no day set, or with yesterday's, the answer is 0; on the matching day 150 seconds give
    // 2 points.
    ledger.earnedToday = 150;
    EXPECT_EQ(PanelModel::earnedToday(ledger, "2025-03-05", rules), 0);
    ledger.day = "2025-03-04";
    EXPECT_EQ(PanelModel::earnedToday(ledger, "2025-03-05", rules), 0);
    ledger.day = "2025-03-05";
    EXPECT_EQ(PanelModel::earnedToday(ledger, "2025-03-05", rules), 2);
}

TEST(PanelModelBarsTest, FractionsStayInRange) {
    // A maximum of zero or NaN gives an empty bar, as does a NaN health. Other results are clamped
    // to the range 0 to 1.
    EXPECT_EQ(PanelModel::healthFraction(50, 0), 0);
    EXPECT_EQ(PanelModel::healthFraction(50, nan), 0);
    EXPECT_EQ(PanelModel::healthFraction(nan, 100), 0);
    EXPECT_EQ(PanelModel::healthFraction(-5, 100), 0);
    EXPECT_EQ(PanelModel::healthFraction(150, 100), 1);
    EXPECT_EQ(PanelModel::healthFraction(25, 100), 0.25);
    EXPECT_EQ(PanelModel::xpFraction(1, nan), 0);
    EXPECT_EQ(PanelModel::xpFraction(1, -1), 0);
    // The second argument is the progress, so 1e300 fills the bar, while NaN and negative values
    // empty it.
    EXPECT_EQ(PanelModel::xpFraction(1, 1e300), 1);

    using H = PanelModel::HealthLevel;
    const std::pair<double, H> levels[] = {{1, H::good},        {0.51, H::good},  {0.5, H::low},     {0.26, H::low},
                                           {0.25, H::critical}, {0, H::critical}, {nan, H::critical}};
    // Each boundary belongs to the lower level: exactly 0.5 is already low and exactly 0.25
    // already critical. NaN falls through to critical.
    for (const auto& [fraction, level] : levels) {
        EXPECT_EQ(PanelModel::healthLevel(fraction), level) << fraction;
    }
}

TEST(PanelModelBarsTest, CountsShownToThePlayer) {
    const std::int64_t waves = Rules::standard().wavesPerStage;
    // Waves are counted from zero inside the game and from one on screen. The result stops at the
    // last wave of the stage, even for an index whose successor would overflow.
    EXPECT_EQ(PanelModel::waveNumber(0), 1);
    EXPECT_EQ(PanelModel::waveNumber(waves - 1), waves);
    EXPECT_EQ(PanelModel::waveNumber(waves + 3), waves);
    EXPECT_EQ(PanelModel::waveNumber(huge), waves);
    EXPECT_EQ(PanelModel::pips(0), (std::array<bool, 5>{false, false, false, false, false}));
    EXPECT_EQ(PanelModel::pips(3), (std::array<bool, 5>{true, true, true, false, false}));
    // There are five pips, so a count of seven lights them all and the surplus is not shown.
    EXPECT_EQ(PanelModel::pips(7), (std::array<bool, 5>{true, true, true, true, true}));
    EXPECT_EQ(PanelModel::waiting(0), 0);
    EXPECT_EQ(PanelModel::waiting(1), 0);
    // One of the three is not counted as waiting, which leaves two. The result never drops below
    // zero, even for the smallest integer, where subtracting one would overflow.
    EXPECT_EQ(PanelModel::waiting(3), 2);
    EXPECT_EQ(PanelModel::waiting(std::numeric_limits<std::int64_t>::min()), 0);
}

// Sets just the id and leaves the other fields at their defaults, so items in the expected cells
// compare equal by id.
Item item(std::int64_t id) {
    Item made;
    made.id = id;
    return made;
}

TEST(PanelModelGearTest, BackpackFillsUpToCapacity) {
    // The second argument lists item ids, not positions, and sets the flag of the matching cells;
    // item 2 sits at index 1.
    const auto three = PanelModel::backpackCells({item(1), item(2), item(3)}, {2}, 8);
    ASSERT_EQ(three.size(), 8u);
    EXPECT_EQ(three[0], (BackpackCell{item(1), false}));
    EXPECT_EQ(three[1], (BackpackCell{item(2), true}));
    for (std::size_t i = 3; i < 8; ++i) {
        EXPECT_FALSE(three[i].has_value()) << i;
    }
    std::vector<Item> nine;
    for (std::int64_t id = 1; id <= 9; ++id) {
        nine.push_back(item(id));
    }
    const auto full = PanelModel::backpackCells(nine, {}, 8);
    // Capacity is a minimum and not a limit: a ninth item gets a cell of its own beyond the eight,
    // so nothing owned is hidden. A negative capacity adds no empty cells.
    ASSERT_EQ(full.size(), 9u);
    EXPECT_EQ(full[8], (BackpackCell{item(9), false}));
    EXPECT_EQ(PanelModel::backpackCells({item(1)}, {}, -4).size(), 1u);
}

TEST(PanelModelGearTest, ValuesFollowTheStandardRules) {
    const Rules& rules = Rules::standard();
    // Power is multiplied by the rule for the slot, and an amulet feeds both attack and health, so
    // its text takes two numbers.
    EXPECT_EQ(PanelModel::bonusText(Slot::armor, 10),
              UIText::text(Key::gearHealth, {A::text(PanelModel::number(10 * rules.armorHealth, Locale::current()))}));
    EXPECT_EQ(
        PanelModel::bonusText(Slot::amulet, 10),
        UIText::text(Key::gearAttackHealth, {A::text(PanelModel::number(10 * rules.amuletAttack, Locale::current())),
                                             A::text(PanelModel::number(10 * rules.amuletHealth, Locale::current()))}));
    EXPECT_TRUE(PanelModel::canForge(rules.forgeCost(2), 2));
    // The nearest double below the price must already be refused, while the exact price is
    // accepted above. NaN is refused even where the forge level is 0.
    EXPECT_FALSE(PanelModel::canForge(std::nextafter(rules.forgeCost(2), 0.0), 2));
    EXPECT_FALSE(PanelModel::canForge(nan, 0));
    EXPECT_EQ(PanelModel::typicalPower(Rarity::epic, 10), rules.rarityPower[2] * 10);
}

TEST(PanelModelUpgradesTest, CategoriesLevelsAndOwnedOrder) {
    EXPECT_EQ(PanelModel::category(choice::Upgrade{UpgradeID::cleave}),
              UpgradeCategory::classUpgrade(HeroClass::warrior));
    EXPECT_EQ(PanelModel::category(choice::Upgrade{UpgradeID::lullaby}),
              UpgradeCategory::classUpgrade(HeroClass::bard));
    EXPECT_EQ(PanelModel::category(choice::Upgrade{UpgradeID::overclock}), UpgradeCategory::general());
    EXPECT_EQ(PanelModel::category(choice::Evolution{EvolutionID::forkBomb}), UpgradeCategory::evolution());

    EnumMap<UpgradeID, std::int64_t> levels;
    levels[UpgradeID::fireball] = 2;
    levels[UpgradeID::overclock] = 0;
    // An offer shows the level it would lead to: fireball goes from 2 to 3, and cleave, which has
    // no entry, starts at 1. Evolutions have no level.
    EXPECT_EQ(PanelModel::offerLevel(choice::Upgrade{UpgradeID::fireball}, levels), 3);
    EXPECT_EQ(PanelModel::offerLevel(choice::Upgrade{UpgradeID::cleave}, levels), 1);
    EXPECT_EQ(PanelModel::offerLevel(choice::Evolution{EvolutionID::zeroDay}, levels), std::nullopt);

    const auto list = PanelModel::owned(levels, {EvolutionID::viralLoop, EvolutionID::rollback});
    // Overclock is listed at level 0 because having an entry counts as owned. It comes before
    // fireball although fireball was set first, and the evolutions follow the upgrades without a
    // level.
    EXPECT_EQ(list, (std::vector<OwnedUpgrade>{{choice::Upgrade{UpgradeID::overclock}, 0},
                                               {choice::Upgrade{UpgradeID::fireball}, 2},
                                               {choice::Evolution{EvolutionID::viralLoop}, std::nullopt},
                                               {choice::Evolution{EvolutionID::rollback}, std::nullopt}}));
}

TEST(PanelModelUpgradesTest, KeptUpgradesAreRecipeIngredientsWhoseEffectsSurvive) {
    // The expected list is worked out from the catalogue instead of being written down, so a
    // changed recipe or effect is followed without editing the test.
    for (const EvolutionID evolution : allCases<EvolutionID>()) {
        const auto [a, b] = Catalog::recipe(evolution);
        const auto evolved = Catalog::effects(evolution);
        const auto kept = PanelModel::keptUpgrades(evolution);
        std::vector<UpgradeID> expected;
        for (const UpgradeID ingredient : {a, b}) {
            bool all = true;
            // An ingredient counts as kept only if every one of its level 5 effects is found
            // unchanged among those of the evolution. The result follows the order of the recipe.
            for (const Effect& effect : Catalog::effects(ingredient, 5)) {
                all = all && std::find(evolved.begin(), evolved.end(), effect) != evolved.end();
            }
            if (all) {
                expected.push_back(ingredient);
            }
        }
        EXPECT_EQ(kept, expected) << rawValue(evolution);
    }
}

TEST(PanelModelUpgradesTest, HoverCards) {
    const Locale locale = Locale::current();
    const auto maxed = PanelModel::upgradeCard({choice::Upgrade{UpgradeID::cleave}, 5}, locale);
    // At the top level there is no next effect to preview, so the footer holds a fixed text.
    EXPECT_EQ(maxed.footer, UIText::text(Key::upgradesHoverMax));
    EXPECT_EQ(maxed.level, UIText::text(Key::upgradesHoverLevel, {A::count(5), A::count(5)}, locale));

    // A missing level is treated as level 1, so the card describes the effect at 1 and its footer
    // previews level 2.
    const auto unlevelled = PanelModel::upgradeCard({choice::Upgrade{UpgradeID::cleave}, std::nullopt}, locale);
    EXPECT_EQ(unlevelled.title, GameText::name(UpgradeID::cleave));
    EXPECT_EQ(unlevelled.level, UIText::text(Key::upgradesHoverLevel, {A::count(1), A::count(5)}, locale));
    EXPECT_EQ(unlevelled.lines, (std::vector<std::string>{GameText::summary(UpgradeID::cleave, locale),
                                                          GameText::effect(UpgradeID::cleave, 1, locale)}));
    EXPECT_EQ(unlevelled.footer,
              UIText::text(Key::upgradesHoverNext, {A::text(GameText::effect(UpgradeID::cleave, 2, locale))}, locale));
    // Levels beyond the top show as the top level.
    EXPECT_EQ(PanelModel::upgradeCard({choice::Upgrade{UpgradeID::cleave}, 9}, locale), maxed);

    for (const EvolutionID evolution : allCases<EvolutionID>()) {
        const auto card = PanelModel::upgradeCard({choice::Evolution{evolution}, std::nullopt}, locale);
        EXPECT_EQ(card.level, UIText::text(Key::upgradesHoverNoLevels));
        const auto kept = PanelModel::keptUpgrades(evolution);
        // The footer has one wording for two kept ingredients and another for fewer; with none
        // kept the name argument is empty.
        const std::string footer =
            kept.size() == 2
                ? UIText::text(Key::upgradesHoverKeepsBoth,
                               {A::text(GameText::name(kept[0])), A::text(GameText::name(kept[1])), A::count(5)},
                               locale)
                : UIText::text(Key::upgradesHoverKeepsOne,
                               {A::text(kept.empty() ? "" : GameText::name(kept[0])), A::count(5)}, locale);
        EXPECT_EQ(card.footer, footer) << rawValue(evolution);
        EXPECT_EQ(card.footer.find("ui."), std::string::npos) << card.footer;
    }
}

TEST(PanelModelTabsTest, RawValuesAndDots) {
    EXPECT_EQ(allCases<PanelTab>().front(), PanelTab::battle);
    EXPECT_EQ(allCases<PanelTab>().back(), PanelTab::settings);
    EXPECT_EQ(enumFromRaw<PanelTab>("grimoire"), PanelTab::grimoire);
    // Raw values are matched with case, so a capital letter makes the name unknown.
    EXPECT_EQ(enumFromRaw<PanelTab>("Battle"), std::nullopt);

    using S = AgentStatus;
    // In these cases the dot needs at least one listed agent and goes out if one is connected. An
    // unrecognized status does not light it, whereas notConnected and reconnect do.
    EXPECT_FALSE(PanelModel::spiritsDot({}));
    EXPECT_FALSE(PanelModel::spiritsDot({{Agent::claudeCode, S::connected()}, {Agent::codex, S::notConnected()}}));
    EXPECT_FALSE(PanelModel::spiritsDot({{Agent::claudeCode, S::unrecognized()}}));
    EXPECT_TRUE(PanelModel::spiritsDot({{Agent::claudeCode, S::notConnected()}, {Agent::codex, S::notConnected()}}));
    EXPECT_TRUE(PanelModel::spiritsDot({{Agent::claudeCode, S::reconnect()}, {Agent::codex, S::notConnected()}}));

    // With every input at rest no tab is marked; with all four raised, four tabs are. The result
    // is a set, so the order in which tabs are written here does not matter.
    EXPECT_EQ(PanelModel::dots(0, false, false, {}), std::set<PanelTab>{});
    EXPECT_EQ(PanelModel::dots(2, true, true, {{Agent::codex, S::reconnect()}}),
              (std::set<PanelTab>{PanelTab::upgrades, PanelTab::battle, PanelTab::runes, PanelTab::spirits}));
}

}  // namespace
}  // namespace kestrovan
