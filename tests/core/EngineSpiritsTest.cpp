/*
 * Checks the companions that fight beside the hero: which are active, when they strike, whom they
 * reach and how their damage is credited. Each active attacker has a counter in run.spiritTicks;
 * spiritStep advances it and strikes when it is due, while updateActiveSpirits drops the counters
 * of spirits that leave. Events collect in the TickContext passed along, so a test that counts one
 * second's events needs a new context for that second.
 */
#include "EngineFixtures.h"
#include "core/Engine.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

using namespace enginetest;

TEST(EngineSpirits, DistinctKeepsFirstOccurrences) {
    EXPECT_EQ(Engine::distinct({SpiritID::twinmote, SpiritID::emberwisp, SpiritID::twinmote}),
              (std::vector{SpiritID::twinmote, SpiritID::emberwisp}));
    // The three numbers are the period in seconds, the share of hero attack per hit, and the extra
    // targets reached. Boxwick has no attack, which is an empty optional and not a row of zeros.
    EXPECT_EQ(spiritAttack(Rules::standard(), SpiritID::knotling), (SpiritAttack{3, 0.2, 2}));
    EXPECT_FALSE(spiritAttack(Rules::standard(), SpiritID::boxwick).has_value());
}

TEST(EngineSpirits, ActiveSetChangesAreReportedAndCountersDropped) {
    Engine engine = fresh();
    auto& run = engine.state.run;
    run.activeSpirits = std::vector{SpiritID::emberwisp, SpiritID::knotling};
    run.spiritTicks = EnumMap<SpiritID, std::int64_t>{{SpiritID::emberwisp, 4}, {SpiritID::knotling, 2}};
    TickContext ctx = contextOf(engine);
    // The same spirits in another order are no change: no event is sent and the stored order stays
    // as it was.
    engine.updateActiveSpirits({SpiritID::knotling, SpiritID::emberwisp}, ctx);
    EXPECT_TRUE(ctx.events.empty());
    EXPECT_EQ(run.activeSpirits, (std::vector{SpiritID::emberwisp, SpiritID::knotling}));

    engine.updateActiveSpirits({SpiritID::knotling}, ctx);
    EXPECT_EQ(ctx.events, (GameEvents{event::SpiritsChanged{{SpiritID::knotling}}}));
    // Knotling keeps its count of 2 through the change, so losing a companion does not restart its
    // rhythm.
    EXPECT_EQ(run.spiritTicks, (EnumMap<SpiritID, std::int64_t>{{SpiritID::knotling, 2}}));

    engine.updateActiveSpirits({}, ctx);
    EXPECT_EQ(ctx.events.back(), GameEvent(event::SpiritsChanged{{}}));
    // With nobody active both fields are unset, not left as empty containers.
    EXPECT_FALSE(run.activeSpirits.has_value());
    EXPECT_FALSE(run.spiritTicks.has_value());
}

TEST(EngineSpirits, KnotlingStrikesEveryThirdSecondAndRestartsAfterABreak) {
    Engine engine = fresh();
    // Enough health to survive the whole test, so there is a target in every second.
    engine.state.run.monsters = {monster(MonsterKind::slime, 1e9)};
    int strikes = 0;
    for (int second = 0; second < 7; ++second) {
        TickContext ctx = contextOf(engine);
        engine.spiritStep({SpiritID::knotling, SpiritID::twinmote}, ctx);
        strikes += static_cast<int>(countOf<event::SpiritAttack>(ctx.events));
    }
    // A strike falls when the counter is a multiple of 3, tested before it goes up: counts 0, 3
    // and 6 within seven seconds. Twinmote is active too but gets no counter.
    EXPECT_EQ(strikes, 3);
    EXPECT_EQ(engine.state.run.spiritTicks, (EnumMap<SpiritID, std::int64_t>{{SpiritID::knotling, 7}}));

    TickContext away = contextOf(engine);
    // Leaving drops the counter at 7. Had it been kept, the next step would not strike, since 7 is
    // no multiple of 3; restarting at 0 makes the strike immediate.
    engine.updateActiveSpirits({}, away);
    engine.updateActiveSpirits({SpiritID::knotling}, away);
    TickContext back = contextOf(engine);
    engine.spiritStep({SpiritID::knotling}, back);
    EXPECT_EQ(countOf<event::SpiritAttack>(back.events), 1);
}

// Two hops allow three targets, but the fallen monster at index 1 is skipped, so just 0 and 2 are
// hit. Each takes 6 x 0.25 = 1.5, credited as 3 in all.
TEST(EngineSpirits, StrikesReachHopsPlusOneTargets) {
    Engine engine = fresh();
    engine.state.run.monsters = {monster(MonsterKind::slime, 100), monster(MonsterKind::slime, 0),
                                 monster(MonsterKind::slime, 100)};
    TickContext ctx = contextOf(engine);
    engine.strike(SpiritID::knotling, SpiritAttack{3, 0.25, 2}, ctx);
    engine.strike(SpiritID::emberwisp, SpiritAttack{2, 0.5, 0}, ctx);
    EXPECT_EQ(ctx.events, (GameEvents{event::SpiritAttack{SpiritID::knotling, {{0, 1.5, false}, {2, 1.5, false}}},
                                      event::SpiritAttack{SpiritID::emberwisp, {{0, 3, false}}}}));
    EXPECT_EQ(engine.state.run.damageBySource.at(ImpactSource::spirit(SpiritID::knotling)), 3);
}

// One strike meets three defences: the beetle blocks it, the crab caps it at 25, and the slime has
// less health left than the hit is worth.
TEST(EngineSpirits, ShellsCapsAndOverkill) {
    Engine engine = fresh();
    engine.extraEffects = {passive(action::Stat{Stat::attackPercent, 99})};  // attack 600
    engine.state.run.monsters = {monster(MonsterKind::beetle, 100), monster(MonsterKind::crab, 100),
                                 monster(MonsterKind::slime, 100)};
    engine.state.run.monsters[2].health = 10;
    TickContext ctx = contextOf(engine);
    engine.strike(SpiritID::knotling, SpiritAttack{3, 0.05, 2}, ctx);  // 30 a hit
    ASSERT_GE(ctx.events.size(), 3u);
    // The blocked beetle is missing from the hit list and reported on its own. The flag marks a
    // capped hit, and the slime's entry shows the full 30 although it had 10 health.
    EXPECT_EQ(ctx.events[0], GameEvent(event::SpiritAttack{SpiritID::knotling, {{1, 25, true}, {2, 30, false}}}));
    EXPECT_EQ(ctx.events[1], GameEvent(event::Blocked{0, false}));
    EXPECT_EQ(ctx.events[2], GameEvent(event::Capped{1, 25}));
    EXPECT_EQ(countOf<event::MonsterKilled>(ctx.events), 1);
    // Credit counts health really removed: 25 from the crab and 10 from the slime, so overkill
    // does not inflate the totals.
    EXPECT_EQ(engine.state.run.damageBySource.at(ImpactSource::spirit(SpiritID::knotling)), 35);
    EXPECT_EQ(engine.damageTotal, 35);
}

TEST(EngineSpirits, AwakeningIsRecordedOnce) {
    Engine engine = fresh();
    EXPECT_EQ(engine.awaken(SpiritID::emberwisp), (GameEvents{event::SpiritAwakened{SpiritID::emberwisp}}));
    // A second awakening returns no events, so callers can repeat the call without announcing the
    // spirit twice.
    EXPECT_TRUE(engine.awaken(SpiritID::emberwisp).empty());
    EXPECT_EQ(engine.state.awakenedSpirits(), (std::set{SpiritID::emberwisp}));
}

}  // namespace
}  // namespace kestrovan
