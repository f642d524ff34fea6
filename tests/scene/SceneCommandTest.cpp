/*
 * Sorts samples of the scene commands into those that isEffect accepts and those it rejects, then
 * checks equality and the rules of NumberStyle. SceneCommand wraps a variant, and its index()
 * tells the cases apart, so the two lists can be measured against the variant's size to prove that
 * no case was left out. The equality tests change one detail at a time, from the case itself down
 * to a flag in a nested list.
 */
#include "scene/SceneCommand.h"

#include "CommandPrinting.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace kestrovan {
namespace {
// A namespace of its own: the command names opened below stay in this file.
namespace scene_commands {

using namespace command;

TEST(SceneCommand, EffectsAreExactlyTheCosmeticCases) {
    // One sample stands for each case. Only Shield appears with more than one payload, because its
    // answer depends on the cue.
    const std::vector<SceneCommand> effects{BugHit{1},
                                            Number{1, 5, NumberStyle::Kind::normal},
                                            Burst{1},
                                            ExplosionNumbers{1, 3, {}},
                                            Coin{1},
                                            Star{1},
                                            Skull{1},
                                            ItemGlint{Rarity::epic},
                                            Tint{1, true},
                                            MonsterMiss{1},
                                            PackCall{1},
                                            MonsterBlock{1},
                                            HeroPlus{},
                                            HeroWhiteFlash{},
                                            HeroFlash{},
                                            HeroBlink{},
                                            BossRegen{},
                                            BossPoisoned{},
                                            Shield{ShieldCue::pulse}};
    // Shield's on and shatter cues belong here while its pulse is in the list above, so isEffect
    // has to look at the payload and not just at the case.
    const std::vector<SceneCommand> others{SpawnWave{1, {MonsterKind::rat}},
                                           HeroSpecialCandidate{HeroClass::bard},
                                           Fade{1},
                                           Shield{ShieldCue::on},
                                           Shield{ShieldCue::shatter},
                                           BossEnter{BossKind::undertow},
                                           MonsterLunge{1},
                                           SpiritsChanged{{SpiritID::knotling}},
                                           SpiritAttack{SpiritID::emberwisp, {}},
                                           MonsterRevive{1},
                                           MonsterJoin{1, MonsterKind::roachling},
                                           MonsterPounce{1},
                                           SporeCloud{1},
                                           MonsterWindup{1},
                                           MonsterHeavyBlow{1},
                                           MonsterDive{1},
                                           MonsterFrostStrike{1},
                                           MonsterCapped{1},
                                           MonsterShot{1},
                                           MonsterSting{1},
                                           HeroInk{3},
                                           MonsterHealCast{1},
                                           MonsterHealed{1, 2},
                                           MonsterEnvenom{1},
                                           HeroPoison{true},
                                           HeroAttack{},
                                           HeroDeath{},
                                           HeroRespawn{},
                                           HeroGlow{},
                                           BossRage{},
                                           BossDefeated{},
                                           BossLeave{},
                                           BossCrack{},
                                           BossBrood{},
                                           HeroFreeze{},
                                           HeroZap{},
                                           BossInk{},
                                           HeroInkClear{},
                                           BossBolt{}};

    // Holds variant indices, so a case listed several times counts once. The lists have 19 and 39
    // entries, and Shield takes up three of them: 19 + 39 - 2 = 56.
    std::set<std::size_t> seen;
    for (const SceneCommand& c : effects) {
        // The name is printed on failure because the loop gives no other hint which command was
        // misjudged.
        EXPECT_TRUE(c.isEffect()) << commandName(c);
        seen.insert(c.index());
    }
    for (const SceneCommand& c : others) {
        EXPECT_FALSE(c.isEffect()) << commandName(c);
        seen.insert(c.index());
    }
    // Both lists together name every case.
    EXPECT_EQ(seen.size(), std::variant_size_v<SceneCommand::variant>);
    // Adding a case to the variant breaks this number and the check above. It needs a sample in
    // one of the lists, and the number must be raised with it.
    EXPECT_EQ(std::variant_size_v<SceneCommand::variant>, 56u);
}

TEST(SceneCommand, EqualityComparesCaseAndWholePayload) {
    const SceneCommand overHero = Number{std::nullopt, 0, NumberStyle::Kind::ice};
    // The extra parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    EXPECT_EQ(overHero, (SceneCommand{Number{std::nullopt, 0, NumberStyle::Kind::ice}}));
    // An absent first field is not the same as a 0 there. A comparison that replaced the missing
    // value by 0 would fail here.
    EXPECT_NE(overHero, (SceneCommand{Number{0, 0, NumberStyle::Kind::ice}}));
    // Only the style differs, which is enough to make two numbers unequal.
    EXPECT_NE(overHero, (SceneCommand{Number{std::nullopt, 0, NumberStyle::Kind::ink}}));

    // These pairs share the case and the first two fields. They differ only in the nested list,
    // first in one value and then in length, so equality must compare the elements too.
    EXPECT_NE((SceneCommand{ExplosionNumbers{1, 9, {{2, 4}}}}), (SceneCommand{ExplosionNumbers{1, 9, {{2, 5}}}}));
    EXPECT_NE((SceneCommand{ExplosionNumbers{1, 9, {{2, 4}}}}), (SceneCommand{ExplosionNumbers{1, 9, {}}}));
    // Same payload shape, different case.
    EXPECT_NE((SceneCommand{Coin{1}}), (SceneCommand{Burst{1}}));
    // The two attacks differ in a single flag of their one shot, the deepest level that a payload
    // here reaches.
    EXPECT_NE((SceneCommand{SpiritAttack{SpiritID::knotling, {SpiritShotHit{1, 4, true, false}}}}),
              (SceneCommand{SpiritAttack{SpiritID::knotling, {SpiritShotHit{1, 4, false, false}}}}));
}

TEST(NumberStyle, SpiritStylesCarryTheirSpirit) {
    const NumberStyle ember = NumberStyle::spirit(SpiritID::emberwisp);
    EXPECT_EQ(ember.kind(), NumberStyle::Kind::spirit);
    EXPECT_EQ(ember.spiritID(), SpiritID::emberwisp);
    // Two styles built separately for the same spirit are equal, while another spirit or another
    // kind makes them differ.
    EXPECT_EQ(ember, NumberStyle::spirit(SpiritID::emberwisp));
    EXPECT_NE(ember, NumberStyle::spirit(SpiritID::knotling));
    EXPECT_NE(ember, NumberStyle(NumberStyle::Kind::normal));
    // A heal style has no spirit to name, so a caller must be ready for an empty result.
    EXPECT_EQ(NumberStyle(NumberStyle::Kind::heal).spiritID(), std::nullopt);
    // The plain constructor takes no spirit, so it refuses this kind by throwing; otherwise a
    // spirit style could exist without its ID. NumberStyle::spirit sets both together.
    EXPECT_THROW(NumberStyle{NumberStyle::Kind::spirit}, std::invalid_argument);
}

}  // namespace scene_commands
}  // namespace
}  // namespace kestrovan
