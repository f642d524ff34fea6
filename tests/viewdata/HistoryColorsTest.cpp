/*
 * Checks which colour the history view gives to a choice and to an impact source. The first test
 * sends the same upgrades and evolution through both overloads of the colour function, so a pick
 * and the effects it causes cannot drift apart. The second covers sources that are neither an
 * upgrade nor an evolution.
 */
#include "viewdata/HistoryColors.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace history_colors_test {

// A HistoryColor is built here from the class pink and below from a PanelColor or a SpiritID,
// which lets one table column mix them.
const HistoryColor classPink = history_color::ClassPink{};

TEST(HistoryColorsTest, AChoiceAndTheSameSourceShareTheirColour) {
    const struct {
        UpgradeID upgrade;
        HistoryColor color;
    } upgrades[] = {
        {UpgradeID::cleave, classPink},          {UpgradeID::lullaby, classPink},
        {UpgradeID::fireball, classPink},        {UpgradeID::overclock, PanelColor::cyan},
        {UpgradeID::firewall, PanelColor::cyan},
    };
    for (const auto& u : upgrades) {
        EXPECT_EQ(HistoryColors::color(Choice(choice::Upgrade{u.upgrade})), u.color) << rawValue(u.upgrade);
        EXPECT_EQ(HistoryColors::color(ImpactSource::upgrade(u.upgrade)), u.color) << rawValue(u.upgrade);
    }
    EXPECT_EQ(HistoryColors::color(Choice(choice::Evolution{EvolutionID::viralLoop})),
              HistoryColor(PanelColor::yellow));
    EXPECT_EQ(HistoryColors::color(ImpactSource::evolution(EvolutionID::viralLoop)), HistoryColor(PanelColor::yellow));
}

TEST(HistoryColorsTest, OtherSourcesTakeTheColourOfTheirKind) {
    const struct {
        ImpactSource source;
        HistoryColor color;
    } cases[] = {
        {ImpactSource::heroClass(HeroClass::bard), PanelColor::cyan},
        {ImpactSource::rune(RuneID::fortune), PanelColor::violet},
        {ImpactSource::runePower(), PanelColor::violet},
        {ImpactSource::basicAttack(), PanelColor::ink2},
        {ImpactSource::spirit(SpiritID::emberwisp), SpiritID::emberwisp},
        {ImpactSource::spirit(SpiritID::boxwick), SpiritID::boxwick},
    };
    // The two spirits must yield their own ids, so they stay distinct where a shared panel colour
    // would merge them.
    for (const auto& c : cases) {
        EXPECT_EQ(HistoryColors::color(c.source), c.color) << c.source.encoded();
    }
    // Lighter than the panel's own pink.
    EXPECT_NE(HistoryColors::classPink, panelRgb(PanelColor::pink));
}

}  // namespace history_colors_test
}  // namespace kestrovan
