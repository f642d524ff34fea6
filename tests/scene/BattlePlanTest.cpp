/*
 * Checks the planning functions that reduce a batch of scene commands to what the battle has to
 * show. One group works on the command list, dropping what later commands overtake and choosing
 * the hero's action through a gate that keeps state between calls. The other group is plain
 * arithmetic on frames, slots and places, giving delays in seconds and distances to walk or slide.
 */
#include "scene/BattlePlan.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {
// A namespace of its own: the command names opened below stay in this file.
namespace battle_plan {

using namespace command;
using C = std::vector<SceneCommand>;

TEST(BattlePlan, CollapseKeepsTheLastArrivalWithSpiritsAndPoison) {
    const C batch{
        SpiritsChanged{{SpiritID::emberwisp}}, HeroPoison{true}, SpawnWave{3, {MonsterKind::rat}}, MonsterLunge{0},
        SpiritsChanged{{SpiritID::knotling}},  Fade{0},          BossEnter{BossKind::bugBoss},     MonsterLunge{0}};
    // The boss is the second arrival, so the wave, the fade and the first lunge go. The knotling
    // change and the poison came before the boss but still hold, so they are put in front of it.
    const auto out = plan::collapseCatchUp(batch);
    EXPECT_TRUE(out.collapsed);
    EXPECT_EQ(out.commands, (C{SpiritsChanged{{SpiritID::knotling}}, HeroPoison{true}, BossEnter{BossKind::bugBoss},
                               MonsterLunge{0}}));

    // The tail's own spirit change and poison state win over earlier ones.
    const C own{HeroPoison{true}, SpawnWave{3, {}},  SpiritsChanged{{}},
                SpawnWave{4, {}}, HeroPoison{false}, SpiritsChanged{{SpiritID::knotling}}};
    // Nothing is put in front of wave 4 here, because the commands after it already set both
    // spirits and poison.
    EXPECT_EQ(plan::collapseCatchUp(own).commands,
              (C{SpawnWave{4, {}}, HeroPoison{false}, SpiritsChanged{{SpiritID::knotling}}}));

    // The hero's last return or death before the last arrival is kept, first;
    // a death only when the tail does not bring the hero back itself.
    struct Case {
        C batch;
        C kept;
    };
    const BossEnter boss{BossKind::walkingTower};
    // In the second case the later death overrides the respawn before it. In the third the death
    // is dropped, since the respawn after the boss would undo it. The fourth fixes the order: hero
    // state goes ahead of poison.
    for (const Case& c : {
             Case{{HeroRespawn{}, SpawnWave{3, {}}, boss, MonsterLunge{0}}, {HeroRespawn{}, boss, MonsterLunge{0}}},
             Case{{HeroDeath{}, HeroRespawn{}, SpawnWave{3, {}}, HeroDeath{}, boss}, {HeroDeath{}, boss}},
             Case{{HeroDeath{}, SpawnWave{3, {}}, boss, HeroRespawn{}}, {boss, HeroRespawn{}}},
             Case{{HeroRespawn{}, HeroPoison{false}, SpawnWave{3, {}}, boss}, {HeroRespawn{}, HeroPoison{false}, boss}},
         }) {
        EXPECT_EQ(plan::collapseCatchUp(c.batch).commands, c.kept);
    }

    // One arrival is never collapsed.
    const C single{Fade{1}, SpawnWave{3, {}}, MonsterLunge{0}, HeroPoison{true}};
    // The fade stands before the only arrival and still stays, as do the poison's place and the
    // order of the rest.
    const auto kept = plan::collapseCatchUp(single);
    EXPECT_FALSE(kept.collapsed);
    EXPECT_EQ(kept.commands, single);
}

TEST(BattlePlan, OneAttackPerSpirit) {
    const SpiritAttack a1{SpiritID::emberwisp, {{1, 5, true, false}}};
    const SpiritAttack a2{SpiritID::emberwisp, {{2, 7, false, false}}};
    const SpiritAttack k{SpiritID::knotling, {{1, 3, true, false}}};
    // The later emberwisp attack replaces a1 and keeps its own place at the end; the knotling's
    // attack is counted apart.
    EXPECT_EQ(plan::lastSpiritAttacks(C{a1, Fade{1}, k, a2}), (C{Fade{1}, k, a2}));
    EXPECT_EQ(plan::lastSpiritAttacks(C{a1, k}), (C{a1, k}));
}

TEST(BattlePlan, HeroActionFollowsTheGate) {
    double clock = 100;
    // The gate reads the clock through a reference, so the test moves time by changing the
    // variable. The same gate must serve all six batches, as it carries the count of candidates.
    SpecialGate gate([&] { return clock; });
    // A bard's sixth candidate is the first considered.
    for (int batch = 1; batch <= 6; ++batch) {
        const auto action = plan::heroAction(C{HeroSpecialCandidate{HeroClass::bard}, HeroAttack{}}, gate);
        EXPECT_EQ(action, batch < 6 ? plan::HeroAction::attack : plan::HeroAction::special) << batch;
    }
    // Warrior: two candidates admit one special; 2 s later refused, 3 s later admitted.
    SpecialGate warrior([&] { return clock; });
    const C crit{HeroSpecialCandidate{HeroClass::warrior}, HeroSpecialCandidate{HeroClass::warrior}, HeroAttack{}};
    EXPECT_EQ(plan::heroAction(crit, warrior), plan::HeroAction::special);
    clock += 2;
    EXPECT_EQ(plan::heroAction(crit, warrior), plan::HeroAction::attack);
    // The clock is now 3 s past the admitted special but only 1 s past the refused one, so a
    // refusal does not start the wait again.
    clock += 1;
    EXPECT_EQ(plan::heroAction(crit, warrior), plan::HeroAction::special);
    // A candidate without an attack: special or nothing.
    const C heal{HeroSpecialCandidate{HeroClass::cleric}};
    SpecialGate cleric([&] { return clock; });
    EXPECT_EQ(plan::heroAction(heal, cleric), plan::HeroAction::special);
    // The clock has not moved since the first heal, and with no attack in the batch there is
    // nothing to fall back on.
    EXPECT_EQ(plan::heroAction(heal, cleric), std::nullopt);
    EXPECT_EQ(plan::heroAction(C{}, cleric), std::nullopt);
}

TEST(BattlePlan, HitDelaySumsTheFramesBeforeTheHit) {
    ArtAnimation a;
    a.durations = {2, 3, 2};
    a.frames.resize(3);
    // Durations count twelfths of a second: a hit at frame 2 waits 2 + 3 = 5 of them. A missing or
    // negative index gives no delay, and one past the end waits for all 7.
    const std::pair<std::optional<std::int64_t>, double> cases[] = {{2, 5.0 / 12}, {std::nullopt, 0}, {0, 0},
                                                                    {-1, 0},       {9, 7.0 / 12},     {1, 2.0 / 12}};
    for (const auto& [hitAt, delay] : cases) {
        a.hitAt = hitAt;
        EXPECT_DOUBLE_EQ(plan::hitDelay(a), delay) << hitAt.value_or(-99);
    }
    // A frame of duration 0 still counts as one twelfth.
    a.durations = {0, 3};
    a.hitAt = 1;
    EXPECT_DOUBLE_EQ(plan::hitDelay(a), 1.0 / 12);
}

TEST(BattlePlan, WalksCloseTheGaps) {
    const std::vector<double> xs{62, 102, 142, 182};
    // With slot 0 gone, slot 1 moves from 102 to 62 and slot 2 from 142 to 102, 40 each. Slots
    // that need not move are left out of the map.
    EXPECT_EQ(plan::walks({0, 1, 2}, {0}, xs), (std::map<std::int64_t, std::int64_t>{{1, 40}, {2, 40}}));
    EXPECT_EQ(plan::walks({0, 1, 2, 3}, {1}, xs), (std::map<std::int64_t, std::int64_t>{{2, 40}, {3, 40}}));
    EXPECT_TRUE(plan::walks({0, 1}, {1}, xs).empty());
    EXPECT_TRUE(plan::walks({0, 1}, {0}, {}).empty());
    // Brood places: ranks past the last place stand on it.
    EXPECT_EQ(plan::walks({1, 2, 3}, {1}, {62, 90}), (std::map<std::int64_t, std::int64_t>{{2, 28}}));
}

TEST(BattlePlan, ResolveAndSlides) {
    EXPECT_EQ(plan::resolve(0, {}, true), plan::Actor::boss);
    EXPECT_EQ(plan::resolve(2, {1}, false), std::nullopt);
    // A living monster in the slot wins over the boss.
    EXPECT_EQ(plan::resolve(1, {1}, true), plan::Actor::monster);
    // The offsets shrink with the square of the steps left: 162 x 16/25 rounds to 104 and 162 x
    // 1/25 to 6. Sliding out grows the same way from 0, with 50 x 1/9 rounding to 6.
    EXPECT_EQ(plan::slideOffsets(220, 62), (std::vector<std::int64_t>{162, 104, 58, 26, 6}));
    EXPECT_EQ(plan::slideOutOffsets(220, 182, 8), (std::vector<std::int64_t>{0, 6, 22, 50}));
    EXPECT_EQ(plan::rankX(0), 62);
    // A high rank stays at 182 instead of running on to the right.
    EXPECT_EQ(plan::rankX(7), 182);
}

}  // namespace battle_plan
}  // namespace
}  // namespace kestrovan
