/*
 * Checks the model behind the colour picker, from the rows of swatches to the text and outline of
 * a single swatch. The calls take a hero class, the saved appearance and a game state that may be
 * null, and from these they decide what is selected, locked or allowed to be picked. A pick
 * returns a complete new look, or nothing when it is refused or would change nothing. The two
 * lookup helpers at the top find regions and swatches by id, so most checks do not depend on
 * positions.
 */
#include "viewdata/LookModel.h"

#include "text/UIText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrovan::look_model_test {
namespace {

namespace Key = UIText::Key;
using A = TextArgument;

// The id must belong to the class, because the search result is dereferenced without a check for
// the end.
const ColorRegion& region(HeroClass heroClass, std::string_view id) {
    const auto& regions = Regions::of(heroClass);
    return *std::find_if(regions.begin(), regions.end(), [&](const ColorRegion& r) { return r.id == id; });
}

std::vector<std::string> ids(const LookModel::Row& row) {
    std::vector<std::string> out;
    for (const auto& s : row.swatches) {
        out.push_back(s.color.id);
    }
    return out;
}

// Both ids must be present in the rows. The result refers into the rows passed in, so callers keep
// those in a named variable for as long as they use the swatch.
const LookModel::Swatch& swatch(const std::vector<LookModel::Row>& rows, std::string_view regionID,
                                std::string_view colorID) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.region.id == regionID; });
    return *std::find_if(row->swatches.begin(), row->swatches.end(),
                         [&](const auto& s) { return s.color.id == colorID; });
}

// The limits are compared as exact maxima over the hero classes, so a catalogue that shrinks fails
// this test just as one that grows does.
TEST(LookModelTest, RowsStayWithinFiveRowsOfThirteen) {
    std::size_t mostRows = 0;
    std::size_t mostSwatches = 0;
    for (const HeroClass c : allCases<HeroClass>()) {
        // An empty appearance with a null state stands for a player who has saved nothing and has
        // no game.
        const auto rows = LookModel::rows(c, {}, nullptr);
        mostRows = std::max(mostRows, rows.size());
        for (const auto& row : rows) {
            mostSwatches = std::max(mostSwatches, row.swatches.size());
            // A class never edited selects exactly its default in every row.
            EXPECT_EQ(std::count_if(row.swatches.begin(), row.swatches.end(), [](const auto& s) { return s.selected; }),
                      1)
                << rawValue(c) << " " << row.region.id;
        }
        EXPECT_TRUE(LookModel::isDefault(c, {}, nullptr)) << rawValue(c);
    }
    EXPECT_EQ(mostRows, 5u);
    EXPECT_EQ(mostSwatches, 13u);

    // The bard's hat leads with its metal default, then the twelve cloth colours.
    const auto bard = LookModel::rows(HeroClass::bard, {}, nullptr);
    // Index 1 is the hat's place among the bard's rows. One metal colour plus twelve cloth colours
    // makes the thirteen checked next.
    const auto hat = ids(bard[1]);
    ASSERT_EQ(hat.size(), 13u);
    EXPECT_EQ(hat[0], "gold");
    EXPECT_EQ(hat[1], "crimson");
    EXPECT_EQ(hat.back(), "void");
    EXPECT_TRUE(bard[1].swatches[0].selected);
}

TEST(LookModelTest, LocksFollowTheStateAndRefusePicks) {
    const ColorRegion& cloth = region(HeroClass::warrior, "cloth");
    // No game yet: every colour with a condition is locked and refused; free ones can be picked.
    const auto noGame = LookModel::rows(HeroClass::warrior, {}, nullptr);
    // Row 0 is the warrior's cloth. With no state to test a condition against, having a condition
    // is enough to lock a swatch.
    for (const auto& s : noGame[0].swatches) {
        EXPECT_EQ(s.locked, s.color.unlock.has_value()) << s.color.id;
    }
    EXPECT_EQ(LookModel::picking("neon-cyan", cloth, HeroClass::warrior, {}, nullptr), std::nullopt);
    const auto picked = LookModel::picking("moss", cloth, HeroClass::warrior, {}, nullptr);
    ASSERT_TRUE(picked);
    // The result is the full look and not just the change: the cloth takes the pick, the other
    // regions are filled in, such as armor with its default steel, which makes four entries.
    EXPECT_EQ(picked->at("cloth"), "moss");
    EXPECT_EQ(picked->at("armor"), "steel");
    EXPECT_EQ(picked->size(), 4u);

    GameState state(HeroClass::warrior, 1);
    // One defeated boss is exactly what neon-cyan asks for. The other two conditional colours stay
    // locked, so a single met condition must not open the rest.
    state.bossesDefeatedTotal = 1;
    const auto rows = LookModel::rows(HeroClass::warrior, {}, &state);
    EXPECT_FALSE(swatch(rows, "cloth", "neon-cyan").locked);
    EXPECT_TRUE(swatch(rows, "cloth", "boss-crimson").locked);
    EXPECT_TRUE(swatch(rows, "cloth", "neon-pink").locked);
    EXPECT_TRUE(LookModel::picking("neon-cyan", cloth, HeroClass::warrior, {}, &state));
    EXPECT_EQ(LookModel::picking("boss-crimson", cloth, HeroClass::warrior, {}, &state), std::nullopt);

    // The chosen colour, a colour the region does not offer and an unknown id change nothing.
    EXPECT_EQ(LookModel::picking("crimson", cloth, HeroClass::warrior, {}, &state), std::nullopt);
    EXPECT_EQ(LookModel::picking("gold", cloth, HeroClass::warrior, {}, &state), std::nullopt);
    EXPECT_EQ(LookModel::picking("plaid", cloth, HeroClass::warrior, {}, &state), std::nullopt);
    // The bard's metal default is offered in its cloth hat and can be picked back.
    const Appearance bardLook{{"bard", {{"hat", "moss"}}}};
    const auto back = LookModel::picking("gold", region(HeroClass::bard, "hat"), HeroClass::bard, bardLook, &state);
    ASSERT_TRUE(back);
    // The hat was the one region that differed from the defaults, so picking gold back must give
    // the same map as a reset.
    EXPECT_EQ(*back, LookModel::reset(HeroClass::bard));
}

TEST(LookModelTest, SavedLooksAreCheckedAgainstTheState) {
    // A saved colour that is locked for this game shows the default and counts as the default look.
    const Appearance saved{{"warrior", {{"cloth", "void"}}}};
    GameState state(HeroClass::warrior, 1);
    // This state meets no unlock condition, so the saved void is passed over in favour of the
    // default crimson, though the appearance itself still holds it.
    EXPECT_TRUE(LookModel::isDefault(HeroClass::warrior, saved, &state));
    const auto rows = LookModel::rows(HeroClass::warrior, saved, &state);
    EXPECT_TRUE(swatch(rows, "cloth", "crimson").selected);
    EXPECT_FALSE(swatch(rows, "cloth", "void").selected);

    // A cloth colour offered in two rogue rows is selected in each row by that row's own choice.
    const Appearance rogue{{"rogue", {{"cloak", "moss"}, {"tunic", "crimson"}}}};
    const auto rogueRows = LookModel::rows(HeroClass::rogue, rogue, &state);
    EXPECT_TRUE(swatch(rogueRows, "cloak", "moss").selected);
    EXPECT_FALSE(swatch(rogueRows, "tunic", "moss").selected);
    EXPECT_TRUE(swatch(rogueRows, "tunic", "crimson").selected);
    EXPECT_FALSE(LookModel::isDefault(HeroClass::rogue, rogue, &state));
    // The saved look names just cloak and tunic; trim is missing there and is filled with its
    // default.
    EXPECT_EQ(LookModel::look(HeroClass::rogue, rogue, &state).choices.at("trim"), "gold");
}

TEST(LookModelTest, LockTextsAndLines) {
    const struct {
        ColorUnlock unlock;
        std::string text;
    } cases[] = {
        {ColorUnlock::bossesDefeated(1), UIText::text(Key::lookLockBoss)},
        {ColorUnlock::bossesDefeated(5), UIText::text(Key::lookLockBosses, {A::count(5)})},
        {ColorUnlock::rebirths(1), UIText::text(Key::lookLockRebirth)},
        {ColorUnlock::rebirths(3), UIText::text(Key::lookLockRebirths, {A::count(3)})},
        {ColorUnlock::legendaryFound(), UIText::text(Key::lookLockLegendary)},
        {ColorUnlock::allAchievements(), UIText::text(Key::lookLockAchievements)},
    };
    // A count of one has a text of its own without a number, while higher counts pass the number
    // in as an argument.
    for (const auto& c : cases) {
        EXPECT_EQ(LookModel::lockText(c.unlock), c.text);
    }
    // The text for a single boss is fetched without arguments, so a percent sign in it would mean
    // a placeholder left unfilled.
    EXPECT_EQ(UIText::text(Key::lookLockBoss).find("%"), std::string::npos);

    const auto rows = LookModel::rows(HeroClass::warrior, {}, nullptr);
    const auto& neon = swatch(rows, "cloth", "neon-cyan");
    const std::string neonName = UIText::text(Key::lookColor("neon-cyan"));
    // A locked swatch's line joins the colour name with its condition, here the single boss; an
    // open one shows the name alone.
    EXPECT_EQ(LookModel::line(neon),
              UIText::text(Key::lookLockedLine, {A::text(neonName), A::text(UIText::text(Key::lookLockBoss))}));
    EXPECT_EQ(LookModel::line(swatch(rows, "cloth", "moss")), UIText::text(Key::lookColor("moss")));
    EXPECT_EQ(LookModel::name(rows[0].region), UIText::text(Key::lookRegion("cloth")));
}

TEST(LookModelTest, InfoLineAndSwatchOutline) {
    const auto locked = LookModel::rows(HeroClass::warrior, {}, nullptr);
    using Info = LookModel::InfoLine;
    // With no swatch hovered and something still locked, the line gives the hint. An id that no
    // row offers, like plaid below, is treated the same way.
    EXPECT_EQ(LookModel::infoLine(locked, std::nullopt), (Info{UIText::text(Key::lookHint), PanelColor::ink2}));
    EXPECT_EQ(LookModel::infoLine(locked, "neon-cyan"),
              (Info{LookModel::line(swatch(locked, "cloth", "neon-cyan")), PanelColor::yellow}));
    EXPECT_EQ(LookModel::infoLine(locked, "moss"),
              (Info{LookModel::line(swatch(locked, "cloth", "moss")), PanelColor::ink2}));
    EXPECT_EQ(LookModel::infoLine(locked, "plaid"), (Info{UIText::text(Key::lookHint), PanelColor::ink2}));

    // Everything open: nothing hovered leaves the line empty.
    GameState all(HeroClass::cleric, 1);
    // The counts match the highest ones in the lock texts above, 5 bosses and 3 rebirths. Together
    // with the legendary and the full achievement list they leave no colour locked, so the hint
    // has nothing to explain.
    all.bossesDefeatedTotal = 5;
    all.rebirths = 3;
    all.legendaryFound = true;
    for (const AchievementID a : allCases<AchievementID>()) {
        all.achievements.push_back(a);
    }
    EXPECT_EQ(LookModel::infoLine(LookModel::rows(HeroClass::cleric, {}, &all), std::nullopt),
              (Info{"", PanelColor::ink2}));

    const auto& selected = swatch(locked, "cloth", "crimson");
    const auto& open = swatch(locked, "cloth", "moss");
    const auto& shut = swatch(locked, "cloth", "void");
    // Order of precedence: selected wins even while hovered, then hover gives the same outline to
    // open and locked swatches, and without hover the outline tells open from locked.
    EXPECT_EQ(LookModel::border(selected, "crimson"), PanelColor::cyan);
    EXPECT_EQ(LookModel::border(open, "moss"), PanelColor::ink2);
    EXPECT_EQ(LookModel::border(open, std::nullopt), PanelColor::line);
    EXPECT_EQ(LookModel::border(shut, std::nullopt), PanelColor::gap);
    EXPECT_EQ(LookModel::border(shut, "void"), PanelColor::ink2);
}

}  // namespace
}  // namespace kestrovan::look_model_test
