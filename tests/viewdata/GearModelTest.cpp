/*
 * Pins the figures and lines that gear cards, hover lookups and the forge box show. An item's
 * power becomes whole attack and health numbers, the change between two items becomes a comparison
 * line with a tone, and that line takes its place among the card's other lines. Hover entries are
 * resolved against a run's equipment and backpack into the item, the worn item to compare with and
 * the backpack flag, the same three values the card lines are built from. Expected texts are
 * looked up by key through UIText and GameText, so the tests pin keys, arguments and tones, not
 * the wording itself.
 */
#include "viewdata/GearModel.h"

#include "core/Rules.h"
#include "text/GameText.h"
#include "text/UIText.h"
#include "viewdata/PanelModel.h"

#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

namespace kestrovan::gear_model_test {
namespace {

namespace Key = UIText::Key;
using A = TextArgument;
using Tone = GearCardLine::Tone;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The rarity is fixed, so test items differ only by id, slot, power and type. The type index comes
// last here, unlike in the Item it fills, so that it can be left at 0.
Item item(std::int64_t id, Slot slot, double power, std::int64_t typeIndex = 0) {
    return {id, slot, typeIndex, Rarity::rare, power};
}

// Every argument goes in as ready-made text, so the caller spells out the exact digits and sign it
// expects, such as "+5" or "145". Keys that take a count go through UIText::text with A::count
// instead.
std::string text(std::string_view key, std::vector<std::string> arguments) {
    std::vector<TextArgument> list;
    for (auto& a : arguments) {
        list.push_back(A::text(std::move(a)));
    }
    return UIText::text(key, list);
}

TEST(GearModelTest, StatsAreWholeNumbersOfZeroOrMore) {
    const struct {
        Slot slot;
        double power;
        GearModel::Stats stats;
    } cases[] = {
        {Slot::weapon, 12.6, {10, 0}},  // 10.08: the fraction is dropped
        {Slot::weapon, 0, {0, 0}},     {Slot::armor, 3, {0, 21}},    {Slot::armor, -4, {0, 0}},
        {Slot::amulet, 10, {3, 30}},   {Slot::weapon, nan, {0, 0}},  {Slot::armor, inf, {0, 0}},
        {Slot::amulet, nan, {0, 0}},   {Slot::amulet, -inf, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GearModel::stats(c.slot, c.power), c.stats) << rawValue(c.slot) << " " << c.power;
    }
}

// The tone follows only the numbers that count for the slot: attack for a weapon, health for an
// armor, both for an amulet. Gains without a loss are better, losses without a gain are worse, one
// of each is bright, and no change is dim with the "same" text. A zero does not spoil a gain, but
// an amulet still prints it, as "+0".
TEST(GearModelTest, ComparisonTonesAndSignedNumbers) {
    const std::string same = UIText::text(Key::gearCompareSame);
    const struct {
        Slot slot;
        double attack;
        double health;
        std::string text;
        Tone tone;
    } cases[] = {
        {Slot::weapon, 5, 0, text(Key::gearCompareAttack, {"+5"}), Tone::better},
        {Slot::weapon, -5, 0, text(Key::gearCompareAttack, {"-5"}), Tone::worse},
        {Slot::weapon, 0, 40, same, Tone::dim},
        // Only health counts for an armor, whatever attack is passed.
        {Slot::armor, 7, 0, same, Tone::dim},
        {Slot::armor, 0, -14, text(Key::gearCompareHealth, {"-14"}), Tone::worse},
        {Slot::amulet, 1, -3, text(Key::gearCompareAttackHealth, {"+1", "-3"}), Tone::bright},
        {Slot::amulet, 0, 3, text(Key::gearCompareAttackHealth, {"+0", "+3"}), Tone::better},
        {Slot::amulet, -1, 0, text(Key::gearCompareAttackHealth, {"-1", "+0"}), Tone::worse},
        {Slot::amulet, 0, 0, same, Tone::dim},
        {Slot::weapon, 1.5e6, 0, text(Key::gearCompareAttack, {"+" + PanelModel::number(1.5e6, Locale::current())}),
         Tone::better},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GearModel::comparison(c.slot, c.attack, c.health), (GearCardLine{c.text, c.tone}))
            << rawValue(c.slot) << " " << c.attack << " " << c.health;
    }
    // Powers 10.5 and 10 both grant 8 attack: the same, though the powers differ.
    const auto card = GearModel::lines(item(1, Slot::weapon, 10.5), item(2, Slot::weapon, 10), true);
    // The size is asserted first because the next line indexes into the card. Both powers are
    // multiplied by 0.8 and cut to whole numbers, 8.4 to 8 and 8.0 to 8, so the change is zero.
    ASSERT_EQ(card.size(), 4u);
    EXPECT_EQ(card[1], (GearCardLine{same, Tone::dim}));
}

// The last argument of lines tells whether the item lies in the backpack. Only then does the card
// get a comparison line, placed right after the bonus, and the closing hint.
TEST(GearModelTest, CardLinesOfWornAndBackpackItems) {
    const Item sword = item(1, Slot::weapon, 20, 3);
    const GearCardLine bonus{PanelModel::bonusText(Slot::weapon, 20), Tone::bright};
    const GearCardLine flavour{GameText::itemFlavor(Slot::weapon, 3), Tone::dim};
    const GearCardLine hint{UIText::text(Key::gearHint), Tone::dim};

    // A worn item has bonus and flavour only, even when a worn item is passed.
    EXPECT_EQ(GearModel::lines(sword, std::nullopt, false), (std::vector{bonus, flavour}));
    EXPECT_EQ(GearModel::lines(sword, item(2, Slot::weapon, 5), false), (std::vector{bonus, flavour}));
    // Into an empty slot: no stats compared.
    EXPECT_EQ(GearModel::lines(sword, std::nullopt, true),
              (std::vector{bonus, GearCardLine{UIText::text(Key::gearCompareEmpty), Tone::better}, flavour, hint}));
    // Over a weaker worn sword: 16 against 4 attack.
    EXPECT_EQ(GearModel::lines(sword, item(2, Slot::weapon, 5), true),
              (std::vector{bonus, GearModel::comparison(Slot::weapon, 12, 0), flavour, hint}));
    // The expectation above takes its line from comparison itself, so the tone is pinned here
    // separately.
    EXPECT_EQ(GearModel::lines(sword, item(2, Slot::weapon, 5), true)[1].tone, Tone::better);
}

// The run wears an armor and has an empty weapon slot, so the two backpack items cover both cases:
// one with nothing to compare with and one with a worn counterpart.
TEST(GearModelTest, HoverEntriesResolveAgainstTheRun) {
    RunState run(HeroClass::rogue);
    run.equipment.set(Slot::armor, item(9, Slot::armor, 4));
    run.backpack = {item(1, Slot::weapon, 3), item(2, Slot::armor, 6)};

    EXPECT_EQ(GearModel::item(run, GearHover::slot(Slot::weapon)), std::nullopt);
    EXPECT_EQ(GearModel::item(run, GearHover::slot(Slot::armor)),
              (GearModel::HoveredItem{item(9, Slot::armor, 4), std::nullopt, false}));
    // No worn weapon leaves the comparison item empty, yet the backpack flag stays true. That pair
    // is what makes the card say the slot is empty instead of leaving the comparison out.
    EXPECT_EQ(GearModel::item(run, GearHover::backpack(0)),
              (GearModel::HoveredItem{item(1, Slot::weapon, 3), std::nullopt, true}));
    EXPECT_EQ(GearModel::item(run, GearHover::backpack(1)),
              (GearModel::HoveredItem{item(2, Slot::armor, 6), item(9, Slot::armor, 4), true}));
    // Index 2 is one past the last of two items. It and a negative index must give no item rather
    // than read outside the backpack.
    EXPECT_EQ(GearModel::item(run, GearHover::backpack(2)), std::nullopt);
    EXPECT_EQ(GearModel::item(run, GearHover::backpack(-1)), std::nullopt);

    // A slot and a backpack cell never stand for the same entry.
    const std::unordered_set<GearHover> entries{GearHover::slot(Slot::weapon), GearHover::backpack(0),
                                                GearHover::backpack(0), GearHover::slot(Slot::amulet)};
    // Four entries go in and the repeated backpack cell collapses, leaving three. Hash and
    // equality must therefore agree for equal entries, and equality must tell a slot from a cell.
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_NE(GearHover::slot(Slot::weapon), GearHover::backpack(0));
}

// The costs start at 25 and grow by a factor of 1.8 per level: 25, 45, 81, 145.8. The button shows
// the cost with its fraction dropped, while enabling compares the gold with the unrounded cost.
TEST(GearModelTest, ForgeCostsAndTheEnabledEdge) {
    // Gold exactly at the cost buys the level; a hundredth less does not.
    const struct {
        std::int64_t level;
        double cost;
        const char* shown;
    } cases[] = {{0, 25, "25"}, {1, 45, "45"}, {2, 81, "81"}, {3, 145.8, "145"}};
    for (const auto& c : cases) {
        const double cost = Rules::standard().forgeCost(c.level);
        EXPECT_NEAR(cost, c.cost, 1e-9) << c.level;
        // The computed cost is passed back as the gold, not the rounded table value, so the check
        // sits exactly on the edge.
        const auto box = GearModel::forgeBox(cost, c.level);
        EXPECT_EQ(box.button, text(Key::gearForgeButton, {c.shown})) << c.level;
        EXPECT_EQ(box.level, UIText::text(Key::gearForgeLevel, {A::count(c.level)}));
        EXPECT_TRUE(box.enabled) << c.level;
        EXPECT_FALSE(GearModel::forgeBox(cost - 0.01, c.level).enabled) << c.level;
    }
    // The label shows 145 while the exact cost decides.
    EXPECT_FALSE(GearModel::forgeBox(145.5, 3).enabled);
    // A comparison with NaN is false, so gold that is not a number must leave the button disabled.
    EXPECT_FALSE(GearModel::forgeBox(nan, 0).enabled);
    EXPECT_EQ(GearModel::forgeBox(0, 0).bonus, UIText::text(Key::gearForgeBonus, {A::count(5)}));
    // A cost past every number shows as 0 and cannot be paid.
    const auto far = GearModel::forgeBox(1e300, 100000);
    EXPECT_EQ(far.button, text(Key::gearForgeButton, {"0"}));
    EXPECT_FALSE(far.enabled);
}

}  // namespace
}  // namespace kestrovan::gear_model_test
