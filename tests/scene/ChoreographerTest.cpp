/*
 * Pins how game events become the commands that the stage plays. One group of tests calls the
 * static function for a single event with a context of hero class, killed slots and maximum
 * health. The other plays whole batches, where events affect each other: kills take away hit
 * flashes, hero damage is summed into one number, a cap changes the next hit, repeated spirit
 * changes collapse and a limit drops late effects. Commands are compared as complete lists, so
 * their order is part of each expectation.
 */
#include "scene/Choreographer.h"

#include "CommandPrinting.h"
#include "core/Rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kestrovan {
namespace {
// A namespace of its own: the command names opened below stay in this file.
namespace choreographer {

using namespace command;
using Commands = std::vector<SceneCommand>;
using Kind = NumberStyle::Kind;

// An empty slot means that the number belongs to no monster slot, as with damage and states of the
// hero.
Number num(std::optional<std::int64_t> slot, std::int64_t value, Kind kind) {
    return Number{slot, value, kind};
}

// Rarity is the one field the expected commands depend on, so the rest keeps its defaults.
Item itemOf(Rarity rarity) {
    Item item;
    item.rarity = rarity;
    return item;
}

struct TableRow {
    std::string name;
    GameEvent event;
    Commands expected;
};

// Every event kind with its commands, for a rogue (whose specials show only on
// critical blows and executions) with nothing killed.
TEST(Choreographer, EventTable) {
    // Taken from the rules, so the row for ink follows a change of the standard duration.
    const std::int64_t ink = Rules::standard().inkDurationSeconds;
    const HeroSpecialCandidate rogue{HeroClass::rogue};
    // Amounts are rounded before they are shown, with halves going up: 6.5 gives 7 and 12.49 gives
    // 12. Some numbers vanish when they round to 0: a spore tick of 0.4 or a sting of 0.49 shows
    // none, while a tick of 0.5 shows 1. Explosion numbers are kept even then, so 0.4 stays in the
    // list as 0. A pack call needs at least two goblins and goes to each goblin's slot, here 0 and
    // 2 but not the rat's slot 1.
    const std::vector<TableRow> rows{
        {"wave",
         event::WaveSpawned{4, {MonsterKind::rat, MonsterKind::bat}},
         {SpawnWave{4, {MonsterKind::rat, MonsterKind::bat}}}},
        {"goblin pack",
         event::WaveSpawned{2, {MonsterKind::goblin, MonsterKind::rat, MonsterKind::goblin}},
         {SpawnWave{2, {MonsterKind::goblin, MonsterKind::rat, MonsterKind::goblin}}, PackCall{0}, PackCall{2}}},
        {"lone goblin",
         event::WaveSpawned{2, {MonsterKind::rat, MonsterKind::goblin}},
         {SpawnWave{2, {MonsterKind::rat, MonsterKind::goblin}}}},
        {"attack", event::HeroAttacked{1, 6.5, false}, {HeroAttack{}, BugHit{1}, num(1, 7, Kind::normal)}},
        {"critical", event::HeroAttacked{0, 12.49, true}, {HeroAttack{}, rogue, BugHit{0}, num(0, 12, Kind::critical)}},
        {"kill", event::MonsterKilled{2, 5, 3}, {Burst{2}, Coin{2}, Fade{2}}},
        {"hero hit", event::HeroHit{3, 4}, {MonsterLunge{3}, HeroFlash{}}},
        {"hero died", event::HeroDied{3}, {HeroDeath{}, HeroPoison{false}}},
        {"level up", event::LevelUp{5}, {HeroGlow{}}},
        {"rare drop", event::ItemDropped{itemOf(Rarity::legendary)}, {ItemGlint{Rarity::legendary}}},
        {"common drop", event::ItemDropped{itemOf(Rarity::common)}, {}},
        {"chain", event::ChainHit{2, 2.5}, {BugHit{2}, Burst{2}, num(2, 3, Kind::small)}},
        {"splash", event::Splash{1, 1.4}, {BugHit{1}, Burst{1}, num(1, 1, Kind::small)}},
        {"stun", event::Stunned{1}, {Star{1}}},
        {"poison", event::PoisonApplied{3}, {Tint{3, true}}},
        {"poison tick", event::PoisonTick{3, 0.5}, {BugHit{3}, Tint{3, true}, num(3, 1, Kind::poison)}},
        {"execute", event::Executed{2}, {rogue, Skull{2}}},
        {"explode",
         event::Exploded{1, 8.5, {{0, 2.5}, {2, 0.4}}},
         {Burst{1}, ExplosionNumbers{1, 9, {{0, 3}, {2, 0}}}}},
        {"healed", event::Healed{50}, {HeroPlus{}}},
        {"shielded", event::Shielded{10}, {Shield{ShieldCue::on}}},
        {"absorbed", event::ShieldAbsorbed{3}, {Shield{ShieldCue::pulse}}},
        {"dodged", event::Dodged{1}, {HeroBlink{}}},
        {"thorns", event::Thorns{0, 3.5}, {BugHit{0}, Burst{0}, num(0, 4, Kind::small)}},
        {"revive", event::MonsterRevived{1}, {MonsterRevive{1}}},
        {"miss", event::Missed{2}, {HeroAttack{}, MonsterMiss{2}, num(2, 0, Kind::miss)}},
        {"join", event::MonsterJoined{3, MonsterKind::roachling}, {MonsterJoin{3, MonsterKind::roachling}}},
        {"pounce", event::Pounced{0}, {MonsterPounce{0}}},
        {"main block", event::Blocked{1, true}, {HeroAttack{}, MonsterBlock{1}, num(1, 0, Kind::block)}},
        {"other block", event::Blocked{1, false}, {MonsterBlock{1}, num(1, 0, Kind::block)}},
        {"spores", event::SporesReleased{2}, {SporeCloud{2}}},
        {"spore tick below one", event::SporeTick{0.4}, {}},
        {"spore tick", event::SporeTick{0.5}, {num(std::nullopt, 1, Kind::spore)}},
        {"windup", event::Windup{0}, {MonsterWindup{0}}},
        {"heavy blow", event::HeavyBlow{0}, {MonsterHeavyBlow{0}}},
        {"dove", event::Dove{3}, {MonsterDive{3}}},
        {"froze", event::Froze{1}, {MonsterFrostStrike{1}, HeroFreeze{}, num(std::nullopt, 0, Kind::ice)}},
        {"regen", event::Regenerated{0, 5}, {BossRegen{}}},
        {"regen stopped", event::RegenerationStopped{0}, {BossPoisoned{}}},
        {"capped", event::Capped{2, 10}, {MonsterCapped{2}}},
        {"pistol", event::PistolShot{1}, {MonsterShot{1}}},
        {"sting",
         event::Stung{2, 1.5},
         {MonsterSting{2}, HeroZap{}, num(std::nullopt, 0, Kind::zap), num(std::nullopt, 2, Kind::zapDamage)}},
        {"light sting", event::Stung{2, 0.49}, {MonsterSting{2}, HeroZap{}, num(std::nullopt, 0, Kind::zap)}},
        {"monster healed",
         event::MonsterHealed{1, 2, 6.5},
         {MonsterHealCast{1}, MonsterHealed{1, 2}, num(2, 7, Kind::heal)}},
        {"monster barely healed", event::MonsterHealed{1, 2, 0.2}, {MonsterHealCast{1}, MonsterHealed{1, 2}}},
        {"envenomed", event::Envenomed{1}, {MonsterEnvenom{1}, HeroPoison{true}}},
        {"venom tick", event::VenomTick{2.5}, {num(std::nullopt, 3, Kind::spore)}},
        {"venom tick below one", event::VenomTick{0.3}, {}},
        {"soul bolt", event::SoulBolt{0}, {BossBolt{}}},
        {"boss fight",
         event::BossFightStarted{500, 60, BossKind::lichQueen},
         {BossEnter{BossKind::lichQueen}, HeroPoison{false}}},
        {"boss defeated", event::BossDefeated{10}, {BossDefeated{}}},
        {"rebirth", event::Rebirthed{4, HeroClass::mage}, {HeroPoison{false}}},
        {"spirit attack",
         event::SpiritAttack{SpiritID::knotling, {SpiritHit{0, 2.5, false}, SpiritHit{3, 1.2, true}}},
         {SpiritAttack{SpiritID::knotling, {SpiritShotHit{0, 3, true, false}, SpiritShotHit{3, 1, true, true}}}}},
        {"spirits changed",
         event::SpiritsChanged{{SpiritID::emberwisp, SpiritID::boxwick}},
         {SpiritsChanged{{SpiritID::emberwisp, SpiritID::boxwick}}}},
        {"respawn", event::HeroRespawned{}, {HeroRespawn{}}},
        {"shield broken", event::ShieldBroken{}, {Shield{ShieldCue::shatter}}},
        {"rolled back", event::RolledBack{}, {HeroWhiteFlash{}}},
        {"cracked", event::BossCracked{}, {BossCrack{}}},
        {"brood", event::BroodCalled{}, {BossBrood{}}},
        {"inked", event::Inked{}, {BossInk{}, HeroInk{ink}, num(std::nullopt, 0, Kind::ink)}},
        {"ink cleared", event::InkCleared{}, {HeroInkClear{}}},
        {"venom cleared", event::VenomCleared{}, {HeroPoison{false}}},
        {"enraged", event::BossEnraged{}, {BossRage{}}},
        {"escaped", event::BossEscaped{}, {BossLeave{}}},
        {"fight lost", event::BossFightLost{}, {BossLeave{}, HeroDeath{}}},
        // Events the stage does not show.
        {"stage advanced", event::StageAdvanced{3}, {}},
        {"forged", event::Forged{2}, {}},
        {"equipped", event::ItemEquipped{itemOf(Rarity::epic)}, {}},
        {"sold", event::ItemSold{itemOf(Rarity::epic), 4}, {}},
        {"offered", event::UpgradeOffered{}, {}},
        {"chosen", event::UpgradeChosen{}, {}},
        {"evolved", event::Evolved{}, {}},
        {"skipped", event::UpgradeSkipped{5}, {}},
        {"boss awaits", event::BossAwaits{10}, {}},
        {"boss timer", event::BossTimer{30}, {}},
        {"boss phase", event::BossPhase{50}, {}},
        {"run ended", event::RunEnded{2}, {}},
        {"rune bought", event::RuneBought{}, {}},
        {"achievement", event::AchievementUnlocked{}, {}},
        {"awakened", event::SpiritAwakened{}, {}},
        {"wave cleared", event::WaveCleared{}, {}},
        {"thawed", event::HeroThawed{}, {}},
    };

    // Collects which alternatives of the event variant have been covered. A set is used because
    // several rows may test the same kind.
    std::set<std::size_t> kinds;
    for (const TableRow& row : rows) {
        // Nothing is marked as killed, so every hit flash is present. The hero is a rogue, so
        // healing 50 of 100 offers no special.
        const Choreographer::Context context{HeroClass::rogue, {}, 100};
        EXPECT_EQ(Choreographer::commands(row.event, context), row.expected) << row.name;
        kinds.insert(row.event.index());
    }
    // Fails when the variant has an alternative without a row, so a new event kind must be added
    // to the table even if it shows nothing.
    EXPECT_EQ(kinds.size(), std::variant_size_v<GameEvent::variant>);
}

// Which blows offer which class its special move.
TEST(Choreographer, SpecialCandidatesByClass) {
    struct Row {
        GameEvent event;
        // Matters only for the healing rows. Healing has to reach 5 percent of this to offer the
        // special: 5 of 100 does and 4.99 does not. A maximum of 0 offers nothing, whatever the
        // amount.
        double heroMaxHealth;
        std::set<HeroClass> classes;
    };
    using enum HeroClass;
    // A critical attack suits three classes, while the bard is offered a move on every main
    // attack, even one that misses or is blocked. The block that is not the main one offers
    // nothing.
    const std::vector<Row> rows{
        {event::HeroAttacked{0, 5, true}, 100, {warrior, rogue, bard}},
        {event::HeroAttacked{0, 5, false}, 100, {bard}},
        {event::Missed{0}, 100, {bard}},
        {event::Blocked{0, true}, 100, {bard}},
        {event::Blocked{0, false}, 100, {}},
        {event::ChainHit{0, 5}, 100, {mage}},
        {event::Exploded{0, 5, {}}, 100, {mage}},
        {event::Splash{0, 5}, 100, {warrior}},
        {event::Executed{0}, 100, {rogue}},
        {event::Healed{5}, 100, {cleric}},
        {event::Healed{4.99}, 100, {}},
        {event::Healed{5}, 0, {}},
        {event::Thorns{0, 5}, 100, {}},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Each row runs for every class, so an offer to a class that is not listed fails as well.
        for (const HeroClass heroClass : allCases<HeroClass>()) {
            const auto made = Choreographer::commands(rows[i].event, {heroClass, {}, rows[i].heroMaxHealth});
            // Looks for the candidate anywhere in the list, because its place is already fixed by
            // the event table.
            const bool offered =
                std::find(made.begin(), made.end(), SceneCommand{HeroSpecialCandidate{heroClass}}) != made.end();
            EXPECT_EQ(offered, rows[i].classes.contains(heroClass)) << "row " << i << ", " << rawValue(heroClass);
        }
    }
}

// A monster that dies in this stretch shows no hit flash, no sting and takes no heal.
TEST(Choreographer, KilledSlotsLoseTheirHitsStingsAndHeals) {
    // Slot 2 is marked as killed for all the checks below. The maximum health of 0 plays no part
    // in them.
    const Choreographer::Context context{HeroClass::warrior, {2}, 0};
    // The hit flash goes, but the attack and its number stay, so the player still sees the final
    // blow.
    EXPECT_EQ(Choreographer::commands(event::HeroAttacked{2, 4, false}, context),
              (Commands{HeroAttack{}, num(2, 4, Kind::normal)}));
    EXPECT_EQ(Choreographer::commands(event::Thorns{2, 1}, context), (Commands{Burst{2}, num(2, 1, Kind::small)}));
    // The dying monster's own move is dropped, yet the hero is still zapped. The amount is 0, so
    // no damage number follows.
    EXPECT_EQ(Choreographer::commands(event::Stung{2, 0}, context),
              (Commands{HeroZap{}, num(std::nullopt, 0, Kind::zap)}));
    // The healer in slot 1 is alive and still casts. What falls on slot 2, the heal and its
    // number, is dropped.
    EXPECT_EQ(Choreographer::commands(event::MonsterHealed{1, 2, 5}, context), (Commands{MonsterHealCast{1}}));
    // The shot at the killed slot keeps its place and its number. Only its third field turns
    // false, which marks that the monster shows no hit.
    EXPECT_EQ(
        Choreographer::commands(event::SpiritAttack{SpiritID::emberwisp, {{2, 3, false}, {1, 3, false}}}, context),
        (Commands{SpiritAttack{SpiritID::emberwisp, {{2, 3, false, false}, {1, 3, true, false}}}}));
}

// The result has one set for each event, naming the slots whose occupant at that point dies
// somewhere in the same stretch, before or after the event. A new occupant begins a new stretch.
TEST(Choreographer, KillSetsFollowTheOccupantWithinAStretch) {
    struct Row {
        std::string name;
        std::vector<GameEvent> events;
        std::vector<std::set<std::int64_t>> expected;
    };
    const event::HeroAttacked hit{2, 1, false};
    const event::MonsterKilled kill{2, 1, 1};
    const event::MonsterJoined join{2, MonsterKind::roachling};
    // The wave fills only slot 0, yet it ends the stretch of slot 2 as well, since a new wave
    // replaces all occupants.
    const event::WaveSpawned wave{1, {MonsterKind::rat}};
    const event::BossFightStarted boss{100, 60, BossKind::bugBoss};
    // In the row with a join between hit and kill, the hit struck the earlier occupant, who does
    // not die, so its set is empty. The join already belongs to the new occupant, and it shares
    // {2} with the kill. With the join after the kill, the order of the sets is reversed.
    const std::vector<Row> rows{
        {"empty", {}, {}},
        {"hit then kill", {hit, kill}, {{2}, {2}}},
        {"kill then hit", {kill, hit}, {{2}, {2}}},
        {"join between hit and kill", {hit, join, kill}, {{}, {2}, {2}}},
        {"join after the kill", {hit, kill, join, hit}, {{2}, {2}, {}, {}}},
        {"wave between", {hit, wave, kill}, {{}, {2}, {2}}},
        {"boss fight between", {kill, boss, hit}, {{2}, {}, {}}},
        {"other slots", {hit, event::MonsterKilled{0, 1, 1}, event::MonsterKilled{3, 1, 1}}, {{0, 3}, {0, 3}, {0, 3}}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Choreographer::killedPerSegment(row.events), row.expected) << row.name;
    }
}

TEST(Choreographer, CappedRewriteTouchesOnlyTheCappedSlot) {
    // Slots 1 and 2 hold the same kinds of commands, and the last number has no slot, so a rewrite
    // that reaches too far would show.
    const Commands in{HeroAttack{},
                      BugHit{1},
                      Burst{1},
                      num(1, 7, Kind::small),
                      BugHit{2},
                      Burst{2},
                      num(2, 3, Kind::normal),
                      num(std::nullopt, 4, Kind::normal)};
    // Slot 1 loses its flash and burst, and its number turns to the capped kind with the value 7
    // unchanged. The attack has no slot and stays.
    EXPECT_EQ(Choreographer::capped(in, 1), (Commands{HeroAttack{}, num(1, 7, Kind::capped), BugHit{2}, Burst{2},
                                                      num(2, 3, Kind::normal), num(std::nullopt, 4, Kind::normal)}));
}

// Runs whole batches through a choreographer, where the order of events and their effect on each
// other count.
class ChoreographerBatch : public ::testing::Test {
protected:
    // By default the effect limit is too high to matter. The warrior is offered specials on
    // critical hits and splashes only, so the other batches have no candidates in their lists.
    Commands play(const std::vector<GameEvent>& events,
                  std::int64_t maxEffects = std::numeric_limits<std::int64_t>::max(),
                  HeroClass heroClass = HeroClass::warrior) const {
        return Choreographer(maxEffects).commands(events, GameState(heroClass, 1), 100);
    }
};

TEST_F(ChoreographerBatch, EmptyBatchGivesNothing) {
    EXPECT_TRUE(play({}).empty());
}

TEST_F(ChoreographerBatch, HeroDamageIsOneNumberAtTheFirstFrostElseTheFirstHit) {
    // The damage is summed over the batch and the absorbed part taken off: 3.4 + 2.2 - 1.0 = 4.6,
    // shown as 5. The sum is rounded once, not each hit.
    const std::vector<GameEvent> hits{event::HeroHit{0, 3.4}, event::Stunned{1}, event::HeroHit{1, 2.2},
                                      event::ShieldAbsorbed{1.0}};
    // The number follows the first hit's commands although it includes the later hit and the
    // shield, so the batch has to be read in full before any number is placed.
    EXPECT_EQ(play(hits), (Commands{MonsterLunge{0}, HeroFlash{}, num(std::nullopt, 5, Kind::normal), Star{1},
                                    MonsterLunge{1}, HeroFlash{}, Shield{ShieldCue::pulse}}));

    std::vector<GameEvent> withFrost = hits;
    withFrost.push_back(event::Froze{1});
    // The frost comes last here and still takes the number away from the first hit. It goes right
    // after the ice number.
    EXPECT_EQ(play(withFrost), (Commands{MonsterLunge{0}, HeroFlash{}, Star{1}, MonsterLunge{1}, HeroFlash{},
                                         Shield{ShieldCue::pulse}, MonsterFrostStrike{1}, HeroFreeze{},
                                         num(std::nullopt, 0, Kind::ice), num(std::nullopt, 5, Kind::normal)}));

    // A frost without any hit anchors nothing.
    EXPECT_EQ(play({event::Froze{0}}),
              (Commands{MonsterFrostStrike{0}, HeroFreeze{}, num(std::nullopt, 0, Kind::ice)}));
}

TEST_F(ChoreographerBatch, HeroDamageRoundsHalvesUpAndHidesWhenAbsorbed) {
    // A single hit of 2.5 rounds up to 3, the same rule as for the monsters' numbers.
    EXPECT_EQ(play({event::HeroHit{0, 2.5}}),
              (Commands{MonsterLunge{0}, HeroFlash{}, num(std::nullopt, 3, Kind::normal)}));
    EXPECT_EQ(play({event::HeroHit{0, 2.0}, event::ShieldAbsorbed{2.0}}),
              (Commands{MonsterLunge{0}, HeroFlash{}, Shield{ShieldCue::pulse}}));
    // The shield took more than the hit dealt. The difference is -3, and no number appears, just
    // as when it is exactly 0.
    EXPECT_EQ(play({event::HeroHit{0, 2.0}, event::ShieldAbsorbed{5.0}}),
              (Commands{MonsterLunge{0}, HeroFlash{}, Shield{ShieldCue::pulse}}));
    // Damage of 0.4 rounds to 0 and is hidden, but the lunge and the flash remain.
    EXPECT_EQ(play({event::HeroHit{0, 0.4}}), (Commands{MonsterLunge{0}, HeroFlash{}}));
}

TEST_F(ChoreographerBatch, EffectCapKeepsTheEarliestEffectsAndEveryOtherCommand) {
    const std::vector<GameEvent> events{event::MonsterKilled{0, 1, 1},
                                        event::MonsterKilled{1, 1, 1},
                                        event::MonsterKilled{2, 1, 1},
                                        event::HeroHit{3, 4},
                                        event::LevelUp{2},
                                        event::Stunned{3}};
    // Three bursts and three coins use up the limit of 6. The hero's flash and number and the star
    // come later and are dropped. Fades, the lunge and the glow are not counted and pass, even
    // after the limit is reached.
    EXPECT_EQ(play(events, 6), (Commands{Burst{0}, Coin{0}, Fade{0}, Burst{1}, Coin{1}, Fade{1}, Burst{2}, Coin{2},
                                         Fade{2}, MonsterLunge{3}, HeroGlow{}}));
    // The cap counts effects only, and the hero number competes at its anchor.
    EXPECT_EQ(play({event::HeroHit{0, 4}, event::Stunned{1}}, 2),
              (Commands{MonsterLunge{0}, HeroFlash{}, num(std::nullopt, 4, Kind::normal)}));
    // With a limit of 0 the uncounted commands are still there. Those such as the fades must not
    // get lost.
    EXPECT_EQ(play(events, 0), (Commands{Fade{0}, Fade{1}, Fade{2}, MonsterLunge{3}, HeroGlow{}}));
}

TEST_F(ChoreographerBatch, HitsAndKillsOfOneStretchDropTheHitFlash) {
    const event::HeroAttacked hit{2, 5, false};
    const event::MonsterKilled kill{2, 1, 1};
    const Commands killCommands{Burst{2}, Coin{2}, Fade{2}};
    // The two attack lists differ only in the hit flash, which depends on whether the struck
    // monster dies in the same stretch.
    const Commands attackNoFlash{HeroAttack{}, num(2, 5, Kind::normal)};
    const Commands attackWithFlash{HeroAttack{}, BugHit{2}, num(2, 5, Kind::normal)};

    Commands expected = attackNoFlash;
    expected.insert(expected.end(), killCommands.begin(), killCommands.end());
    // The kill comes after the hit and still removes its flash, so a later event can change an
    // earlier event's commands.
    EXPECT_EQ(play({hit, kill}), expected);

    // A monster joins slot 2 between the hit and the kill. The one that was struck is not the one
    // that dies, so the flash stays.
    expected = attackWithFlash;
    expected.push_back(MonsterJoin{2, MonsterKind::roachling});
    expected.insert(expected.end(), killCommands.begin(), killCommands.end());
    EXPECT_EQ(play({hit, event::MonsterJoined{2, MonsterKind::roachling}, kill}), expected);

    // A wave separates them in the same way, even an empty one that puts nobody into slot 2.
    expected = attackWithFlash;
    expected.push_back(SpawnWave{3, {}});
    expected.insert(expected.end(), killCommands.begin(), killCommands.end());
    EXPECT_EQ(play({hit, event::WaveSpawned{3, {}}, kill}), expected);
}

TEST_F(ChoreographerBatch, HitDirectlyAfterACapShowsCapped) {
    // Only the flash is taken out and the number changed. The attack and the bard's candidate stay
    // in their places.
    EXPECT_EQ(
        play({event::Capped{1, 7}, event::HeroAttacked{1, 7, false}}, std::numeric_limits<std::int64_t>::max(),
             HeroClass::bard),
        (Commands{MonsterCapped{1}, HeroAttack{}, HeroSpecialCandidate{HeroClass::bard}, num(1, 7, Kind::capped)}));
    // A splash brings a burst as well, and that goes together with the flash. The warrior's
    // candidate remains.
    EXPECT_EQ(play({event::Capped{1, 3}, event::Splash{1, 3}}),
              (Commands{MonsterCapped{1}, HeroSpecialCandidate{HeroClass::warrior}, num(1, 3, Kind::capped)}));
    // Another target, or an event between, is not rewritten.
    EXPECT_EQ(play({event::Capped{1, 3}, event::Thorns{2, 3}}),
              (Commands{MonsterCapped{1}, BugHit{2}, Burst{2}, num(2, 3, Kind::small)}));
    // The level up stands between the cap and the hit, so the hit keeps its flash and normal
    // number although the slot and amount match.
    EXPECT_EQ(play({event::Capped{1, 7}, event::LevelUp{2}, event::HeroAttacked{1, 7, false}}),
              (Commands{MonsterCapped{1}, HeroGlow{}, HeroAttack{}, BugHit{1}, num(1, 7, Kind::normal)}));
}

TEST_F(ChoreographerBatch, OnlyTheLastSpiritsChangeIsShownAtItsPlace) {
    // The final list takes the place of the last change, between the star and the second glow. The
    // earlier two leave nothing where they stood.
    EXPECT_EQ(play({event::SpiritsChanged{{SpiritID::emberwisp}}, event::LevelUp{2},
                    event::SpiritsChanged{{SpiritID::knotling}}, event::Stunned{0},
                    event::SpiritsChanged{{SpiritID::wingmate, SpiritID::knotling}}, event::LevelUp{3}}),
              (Commands{HeroGlow{}, Star{0}, SpiritsChanged{{SpiritID::wingmate, SpiritID::knotling}}, HeroGlow{}}));
}

// The result is defined for every double. A plain cast of NaN or of a value outside the range
// would be undefined in C++, so NaN gives 0 and values that are too large or too small stop at the
// limits.
TEST(Choreographer, RoundingIsHalfAwayFromZeroAndTotal) {
    EXPECT_EQ(Choreographer::rounded(2.5), 3);
    // Halves move away from zero on the negative side too: -2.5 gives -3, where adding a half and
    // rounding down would give -2.
    EXPECT_EQ(Choreographer::rounded(-2.5), -3);
    EXPECT_EQ(Choreographer::rounded(2.4999), 2);
    EXPECT_EQ(Choreographer::rounded(std::nan("")), 0);
    EXPECT_EQ(Choreographer::rounded(std::numeric_limits<double>::infinity()),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Choreographer::rounded(-1e300), std::numeric_limits<std::int64_t>::min());
}

}  // namespace choreographer
}  // namespace
}  // namespace kestrovan
