/*
 * Turns a batch of game events into the ordered list of commands that the scene plays. The batch
 * method first works out, for each event, which slots hold a monster that dies before being
 * replaced, because a hit is shown differently when its target dies. It then passes each event
 * through Table, which reads only the event and its context, and adjusts the result: a preceding
 * cap restyles a hit, one event carries the hero's summed damage, and effects stop at a fixed
 * limit. Event order matters throughout, since a cap refers to the very next event and earlier
 * events use up the effect limit first.
 */
#include "scene/Choreographer.h"

#include "core/Rules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <type_traits>

namespace kestrovan {

namespace {

using Commands = std::vector<SceneCommand>;

void append(Commands& to, const Commands& more) {
    to.insert(to.end(), more.begin(), more.end());
}

template <class E>
bool is(const GameEvent& event) {
    return std::holds_alternative<E>(event);
}

// The target of a hit that a directly preceding `capped` event can refer to.
std::optional<std::int64_t> cappableTarget(const GameEvent& event) {
    // The lambda is compiled once per event type, and the discarded branch is not instantiated, so
    // types without a target still compile. An event outside this list gives nullopt even if it
    // has a target, as Blocked does, and a preceding cap then leaves its commands alone.
    return std::visit(
        [](const auto& e) -> std::optional<std::int64_t> {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, event::HeroAttacked> || std::is_same_v<E, event::ChainHit> ||
                          std::is_same_v<E, event::Splash> || std::is_same_v<E, event::PoisonTick> ||
                          std::is_same_v<E, event::Thorns>) {
                return e.target;
            } else {
                return std::nullopt;
            }
        },
        event);
}

// The event table, one overload per event.
struct Table {
    // Held by reference, so a Table must not outlive its context. The single-event method builds
    // one as a temporary inside the visit call.
    const Choreographer::Context& context;

    // True for the slot's whole doomed occupancy, so a hit that comes before the kill in the batch
    // already sees it.
    bool killed(std::int64_t slot) const { return context.killed.contains(slot); }

    Commands operator()(const event::WaveSpawned& e) const {
        Commands out{command::SpawnWave{e.stage, e.kinds}};
        // A lone goblin makes no call. With goblins at indexes 0 and 2, SpawnWave is followed by
        // PackCall 0 and PackCall 2; the call has to come after the spawn because it names a slot
        // of the new wave.
        if (std::count(e.kinds.begin(), e.kinds.end(), MonsterKind::goblin) >= 2) {
            for (std::size_t i = 0; i < e.kinds.size(); ++i) {
                if (e.kinds[i] == MonsterKind::goblin) {
                    out.push_back(command::PackCall{static_cast<std::int64_t>(i)});
                }
            }
        }
        return out;
    }
    Commands operator()(const event::HeroAttacked& e) const {
        Commands out{command::HeroAttack{}};
        // A critical hit offers the special to three classes, a normal one to the bard alone.
        // Either way at most one candidate results, since the hero has one class.
        append(out, e.critical ? context.special({HeroClass::warrior, HeroClass::rogue, HeroClass::bard})
                               : context.special({HeroClass::bard}));
        // Adds nothing when the target dies in this batch, but the number below still appears.
        append(out, context.hit(e.target));
        out.push_back(command::Number{e.target, Choreographer::rounded(e.damage),
                                      e.critical ? NumberStyle::Kind::critical : NumberStyle::Kind::normal});
        return out;
    }
    Commands operator()(const event::MonsterKilled& e) const {
        // The death is staged here, which is why hit() leaves out BugHit for a slot that is about
        // to die.
        return {command::Burst{e.target}, command::Coin{e.target}, command::Fade{e.target}};
    }
    Commands operator()(const event::HeroHit& e) const {
        return {command::MonsterLunge{e.target}, command::HeroFlash{}};
    }
    Commands operator()(const event::HeroDied&) const { return {command::HeroDeath{}, command::HeroPoison{false}}; }
    Commands operator()(const event::LevelUp&) const { return {command::HeroGlow{}}; }
    Commands operator()(const event::ItemDropped& e) const {
        if (e.item.rarity == Rarity::common) {
            return {};
        }
        return {command::ItemGlint{e.item.rarity}};
    }
    Commands operator()(const event::ChainHit& e) const {
        Commands out = context.special({HeroClass::mage});
        append(out, context.hit(e.target));
        append(out, Choreographer::small(e.target, e.damage));
        return out;
    }
    Commands operator()(const event::Splash& e) const {
        Commands out = context.special({HeroClass::warrior});
        append(out, context.hit(e.target));
        append(out, Choreographer::small(e.target, e.damage));
        return out;
    }
    Commands operator()(const event::Stunned& e) const { return {command::Star{e.target}}; }
    Commands operator()(const event::PoisonApplied& e) const { return {command::Tint{e.target, true}}; }
    Commands operator()(const event::PoisonTick& e) const {
        // The tint is sent again with each tick, and unlike BugHit it does not depend on whether
        // the target survives.
        Commands out = context.hit(e.target);
        out.push_back(command::Tint{e.target, true});
        out.push_back(command::Number{e.target, Choreographer::rounded(e.damage), NumberStyle::Kind::poison});
        return out;
    }
    Commands operator()(const event::Executed& e) const {
        Commands out = context.special({HeroClass::rogue});
        out.push_back(command::Skull{e.target});
        return out;
    }
    Commands operator()(const event::Exploded& e) const {
        Commands out = context.special({HeroClass::mage});
        out.push_back(command::Burst{e.source});
        std::map<std::int64_t, std::int64_t> capped;
        // The amounts are rounded the same way as the main damage, so a capped slot's number
        // follows the same rule as the others. Should a slot come twice, emplace keeps the first
        // amount.
        for (const auto& [slot, amount] : e.capped) {
            capped.emplace(slot, Choreographer::rounded(amount));
        }
        out.push_back(command::ExplosionNumbers{e.source, Choreographer::rounded(e.damage), std::move(capped)});
        return out;
    }
    Commands operator()(const event::Healed& e) const {
        Commands out{command::HeroPlus{}};
        // The cleric's special needs a heal of at least a twentieth of maximum health: with 200
        // health a heal of 12 qualifies and one of 9 does not. Without the check for a positive
        // maximum, a maximum of 0 would let even an empty heal through.
        if (context.heroMaxHealth > 0 && e.amount >= 0.05 * context.heroMaxHealth) {
            append(out, context.special({HeroClass::cleric}));
        }
        return out;
    }
    Commands operator()(const event::Shielded&) const { return {command::Shield{ShieldCue::on}}; }
    Commands operator()(const event::ShieldAbsorbed&) const { return {command::Shield{ShieldCue::pulse}}; }
    Commands operator()(const event::Dodged&) const { return {command::HeroBlink{}}; }
    Commands operator()(const event::Thorns& e) const {
        Commands out = context.hit(e.target);
        append(out, Choreographer::small(e.target, e.damage));
        return out;
    }
    Commands operator()(const event::MonsterRevived& e) const { return {command::MonsterRevive{e.target}}; }
    Commands operator()(const event::Missed& e) const {
        // The hero still swings on a miss, but there is no BugHit, because nothing was struck.
        Commands out{command::HeroAttack{}};
        append(out, context.special({HeroClass::bard}));
        out.push_back(command::MonsterMiss{e.target});
        out.push_back(command::Number{e.target, 0, NumberStyle::Kind::miss});
        return out;
    }
    Commands operator()(const event::MonsterJoined& e) const { return {command::MonsterJoin{e.target, e.kind}}; }
    Commands operator()(const event::Pounced& e) const { return {command::MonsterPounce{e.target}}; }
    Commands operator()(const event::Blocked& e) const {
        Commands out;
        // Only a blocked main hit includes the hero's swing. Other blocked hits show just the
        // block and its number, so no extra swing is played for them.
        if (e.mainHit) {
            out.push_back(command::HeroAttack{});
            append(out, context.special({HeroClass::bard}));
        }
        out.push_back(command::MonsterBlock{e.target});
        out.push_back(command::Number{e.target, 0, NumberStyle::Kind::block});
        return out;
    }
    Commands operator()(const event::SporesReleased& e) const { return {command::SporeCloud{e.target}}; }
    Commands operator()(const event::SporeTick& e) const { return heroTick(e.damage); }
    Commands operator()(const event::Windup& e) const { return {command::MonsterWindup{e.target}}; }
    Commands operator()(const event::HeavyBlow& e) const { return {command::MonsterHeavyBlow{e.target}}; }
    Commands operator()(const event::Dove& e) const { return {command::MonsterDive{e.target}}; }
    Commands operator()(const event::Froze& e) const {
        // A Number without a slot belongs to the hero; monster numbers carry their slot. This also
        // keeps hero numbers out of reach of capped(), which compares slots.
        return {command::MonsterFrostStrike{e.target}, command::HeroFreeze{},
                command::Number{std::nullopt, 0, NumberStyle::Kind::ice}};
    }
    Commands operator()(const event::Regenerated&) const { return {command::BossRegen{}}; }
    Commands operator()(const event::RegenerationStopped&) const { return {command::BossPoisoned{}}; }
    Commands operator()(const event::Capped& e) const { return {command::MonsterCapped{e.target}}; }
    Commands operator()(const event::PistolShot& e) const { return {command::MonsterShot{e.target}}; }
    Commands operator()(const event::Stung& e) const {
        Commands out;
        // A monster that dies in this batch skips its own sting move, while the hero's reaction
        // below plays regardless.
        if (!killed(e.target)) {
            out.push_back(command::MonsterSting{e.target});
        }
        out.push_back(command::HeroZap{});
        out.push_back(command::Number{std::nullopt, 0, NumberStyle::Kind::zap});
        // The damage number is left out when it would read 0: 0.4 rounds to 0 and is dropped, 0.5
        // rounds to 1 and is shown.
        if (const std::int64_t value = Choreographer::rounded(e.damage); value >= 1) {
            out.push_back(command::Number{std::nullopt, value, NumberStyle::Kind::zapDamage});
        }
        return out;
    }
    Commands operator()(const event::MonsterHealed& e) const {
        Commands out{command::MonsterHealCast{e.source}};
        // The cast belongs to the source and always plays. The effect on the target and its number
        // are dropped when the target dies in this batch.
        if (!killed(e.target)) {
            out.push_back(command::MonsterHealed{e.source, e.target});
            if (const std::int64_t value = Choreographer::rounded(e.amount); value >= 1) {
                out.push_back(command::Number{e.target, value, NumberStyle::Kind::heal});
            }
        }
        return out;
    }
    Commands operator()(const event::Envenomed& e) const {
        // This is the one place that turns the hero's poison on. It is turned off by the hero's
        // death, the start of a boss fight, a rebirth and VenomCleared.
        return {command::MonsterEnvenom{e.target}, command::HeroPoison{true}};
    }
    Commands operator()(const event::VenomTick& e) const { return heroTick(e.damage); }
    Commands operator()(const event::SoulBolt&) const { return {command::BossBolt{}}; }
    Commands operator()(const event::BossFightStarted& e) const {
        return {command::BossEnter{e.kind}, command::HeroPoison{false}};
    }
    Commands operator()(const event::BossDefeated&) const { return {command::BossDefeated{}}; }
    Commands operator()(const event::Rebirthed&) const { return {command::HeroPoison{false}}; }
    Commands operator()(const event::SpiritAttack& e) const {
        command::SpiritAttack attack{e.spirit, {}};
        for (const SpiritHit& hit : e.hits) {
            // Every hit is kept, including those on dying slots. The third field is true when the
            // slot's occupant survives, so the receiver can tell the two apart.
            attack.hits.push_back(
                SpiritShotHit{hit.slot, Choreographer::rounded(hit.damage), !killed(hit.slot), hit.capped});
        }
        return {std::move(attack)};
    }
    Commands operator()(const event::SpiritsChanged& e) const { return {command::SpiritsChanged{e.spirits}}; }
    Commands operator()(const event::HeroRespawned&) const { return {command::HeroRespawn{}}; }
    Commands operator()(const event::ShieldBroken&) const { return {command::Shield{ShieldCue::shatter}}; }
    Commands operator()(const event::RolledBack&) const { return {command::HeroWhiteFlash{}}; }
    Commands operator()(const event::BossCracked&) const { return {command::BossCrack{}}; }
    Commands operator()(const event::BroodCalled&) const { return {command::BossBrood{}}; }
    Commands operator()(const event::Inked&) const {
        // The event itself supplies no duration here, so the length of the ink comes from the
        // standard rules and travels with the command.
        return {command::BossInk{}, command::HeroInk{Rules::standard().inkDurationSeconds},
                command::Number{std::nullopt, 0, NumberStyle::Kind::ink}};
    }
    Commands operator()(const event::InkCleared&) const { return {command::HeroInkClear{}}; }
    Commands operator()(const event::VenomCleared&) const { return {command::HeroPoison{false}}; }
    Commands operator()(const event::BossEnraged&) const { return {command::BossRage{}}; }
    Commands operator()(const event::BossEscaped&) const { return {command::BossLeave{}}; }
    Commands operator()(const event::BossFightLost&) const { return {command::BossLeave{}, command::HeroDeath{}}; }

    // Events the stage does not show. Listed one by one so that a new event
    // cannot slip through without a decision.
    Commands operator()(const event::StageAdvanced&) const { return {}; }
    Commands operator()(const event::Forged&) const { return {}; }
    Commands operator()(const event::ItemEquipped&) const { return {}; }
    Commands operator()(const event::ItemSold&) const { return {}; }
    Commands operator()(const event::UpgradeOffered&) const { return {}; }
    Commands operator()(const event::UpgradeChosen&) const { return {}; }
    Commands operator()(const event::Evolved&) const { return {}; }
    Commands operator()(const event::UpgradeSkipped&) const { return {}; }
    Commands operator()(const event::BossAwaits&) const { return {}; }
    Commands operator()(const event::BossTimer&) const { return {}; }
    Commands operator()(const event::BossPhase&) const { return {}; }
    Commands operator()(const event::RunEnded&) const { return {}; }
    Commands operator()(const event::RuneBought&) const { return {}; }
    Commands operator()(const event::AchievementUnlocked&) const { return {}; }
    Commands operator()(const event::SpiritAwakened&) const { return {}; }
    Commands operator()(const event::WaveCleared&) const { return {}; }
    Commands operator()(const event::HeroThawed&) const { return {}; }

    // A spore or venom tick on the hero: a number when it shows at least 1.
    static Commands heroTick(double damage) {
        // Zero, negative and NaN damage all end up below 1 after rounding, so they give an empty
        // list.
        if (const std::int64_t value = Choreographer::rounded(damage); value >= 1) {
            return {command::Number{std::nullopt, value, NumberStyle::Kind::spore}};
        }
        return {};
    }
};

}  // namespace

std::vector<SceneCommand> Choreographer::Context::hit(std::int64_t slot) const {
    // An empty list rather than a flag lets callers append the result without checking it.
    if (killed.contains(slot)) {
        return {};
    }
    return {command::BugHit{slot}};
}

std::vector<SceneCommand> Choreographer::Context::special(std::initializer_list<HeroClass> classes) const {
    // The list names the classes that may react to the event. The command carries the hero's own
    // class, and any other hero gets an empty list.
    if (std::find(classes.begin(), classes.end(), heroClass) == classes.end()) {
        return {};
    }
    return {command::HeroSpecialCandidate{heroClass}};
}

std::int64_t Choreographer::rounded(double amount) {
    // Converting NaN to an integer is undefined behaviour, and NaN would pass both range checks
    // below because its comparisons are false.
    if (std::isnan(amount)) {
        return 0;
    }
    // 2^63 is exact as a double, whereas the largest int64 is not and would round up to it.
    // Comparing with the power itself keeps the limit precise.
    constexpr double twoTo63 = 9223372036854775808.0;
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    const double r = std::round(amount);
    if (r >= twoTo63) {
        return std::numeric_limits<std::int64_t>::max();
    }
    // Strictly less, because -2^63 itself still fits. Infinities are caught by these two checks as
    // well.
    if (r < -twoTo63) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(r);
}

std::vector<SceneCommand> Choreographer::small(std::int64_t slot, double value) {
    // Both commands carry the slot, which is how capped() can later remove the burst and restyle
    // the number.
    return {command::Burst{slot}, command::Number{slot, rounded(value), NumberStyle::Kind::small}};
}

// Rewrites the commands of one hit whose damage was capped, keeping the order of what remains. A
// chain hit of 7.6 on a surviving slot 2 gives BugHit 2, Burst 2 and a small Number 8; afterwards
// only Number 8 is left, in the capped style. Commands for other slots, a PoisonTick's tint and
// the hero's special pass through unchanged.
std::vector<SceneCommand> Choreographer::capped(const std::vector<SceneCommand>& commands, std::int64_t slot) {
    Commands out;
    out.reserve(commands.size());
    for (const SceneCommand& c : commands) {
        if (const auto* hit = std::get_if<command::BugHit>(&c); hit && hit->slot == slot) {
            continue;
        }
        if (const auto* burst = std::get_if<command::Burst>(&c); burst && burst->slot == slot) {
            continue;
        }
        // Only the style changes; the value stays as rounded. A hero number has no slot and so
        // never equals the one given.
        if (const auto* number = std::get_if<command::Number>(&c); number && number->slot == slot) {
            command::Number rewritten = *number;
            rewritten.style = NumberStyle::Kind::capped;
            out.push_back(rewritten);
            continue;
        }
        out.push_back(c);
    }
    return out;
}

// Returns one set per event, at the same index: the slots whose current occupant is killed
// somewhere in the same stretch, before or after that event. Slots are reused from wave to wave,
// so a kill must not count for a monster of another wave.
std::vector<std::set<std::int64_t>> Choreographer::killedPerSegment(const std::vector<GameEvent>& events) {
    std::vector<std::set<std::int64_t>> sets(events.size());
    std::size_t start = 0;
    while (start < events.size()) {
        // The stretch runs from `start` up to the next opening event.
        std::size_t end = start + 1;
        // The search begins after `start`, so an opening event belongs to the stretch it opens and
        // each pass moves on by at least one event. Events ahead of the first opening event form a
        // stretch of their own.
        while (end < events.size() && !is<event::WaveSpawned>(events[end]) &&
               !is<event::BossFightStarted>(events[end])) {
            ++end;
        }
        // Indexes are added in rising order, and the search through the joins below relies on that
        // to stop early.
        std::map<std::int64_t, std::vector<std::size_t>> kills;
        std::map<std::int64_t, std::vector<std::size_t>> joins;
        for (std::size_t i = start; i < end; ++i) {
            if (const auto* kill = std::get_if<event::MonsterKilled>(&events[i])) {
                kills[kill->target].push_back(i);
            } else if (const auto* join = std::get_if<event::MonsterJoined>(&events[i])) {
                joins[join->target].push_back(i);
            }
        }
        for (std::size_t g = start; g < end; ++g) {
            for (const auto& [slot, killIndices] : kills) {
                // The occupant seen by event g holds the slot from lo up to hi.
                std::size_t lo = start;
                std::size_t hi = end;
                // A join within the stretch puts a new monster into the slot. Take a stretch from
                // 0 to 10 with a kill at 3 and a join at 5: event 4 gets the range 0 to 5 and sees
                // the kill, while event 6 gets 5 to 10 and does not. The join event itself already
                // counts for the newcomer.
                if (const auto found = joins.find(slot); found != joins.end()) {
                    for (const std::size_t j : found->second) {
                        if (j <= g) {
                            lo = j;
                        } else {
                            hi = j;
                            break;
                        }
                    }
                }
                // The range includes lo and excludes hi, so each kill falls to exactly one
                // occupant. Where the kill lies relative to g does not matter: events after a
                // death still see the slot as killed until someone joins it.
                const bool diesHere = std::any_of(killIndices.begin(), killIndices.end(),
                                                  [&](std::size_t k) { return lo <= k && k < hi; });
                if (diesHere) {
                    sets[g].insert(slot);
                }
            }
        }
        start = end;
    }
    return sets;
}

std::vector<SceneCommand> Choreographer::commands(const GameEvent& event, const Context& context) {
    // The visit compiles only if Table accepts every alternative of GameEvent.
    return std::visit(Table{context}, event);
}

std::vector<SceneCommand> Choreographer::commands(const std::vector<GameEvent>& events, const GameState& state,
                                                  double heroMaxHealth) const {
    // Computed over the whole batch before any command is made, because a hit usually has to know
    // about a kill that comes later.
    const auto killed = killedPerSegment(events);

    // The event that will carry the hero's damage number: the first Froze if there is one,
    // otherwise the first HeroHit. With neither, no such number is shown.
    std::optional<std::size_t> anchor;
    std::optional<std::size_t> lastSpiritsChanged;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (is<event::SpiritsChanged>(events[i])) {
            // Overwritten on each match, so the last one remains.
            lastSpiritsChanged = i;
        }
    }
    // The condition on the anchor ends the loop at the first match and also keeps the HeroHit loop
    // below from replacing a Froze.
    for (std::size_t i = 0; i < events.size() && !anchor; ++i) {
        if (is<event::Froze>(events[i])) {
            anchor = i;
        }
    }
    for (std::size_t i = 0; i < events.size() && !anchor; ++i) {
        if (is<event::HeroHit>(events[i])) {
            anchor = i;
        }
    }

    Commands out;
    std::int64_t effects = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const GameEvent& event = events[i];
        // Only the last change of spirits in a batch is passed on; the earlier ones produce no
        // commands at all.
        if (is<event::SpiritsChanged>(event) && i != lastSpiritsChanged) {
            continue;
        }
        Commands made = commands(event, Context{state.run.heroClass, killed[i], heroMaxHealth});

        // A cap applies only to the event directly after it and only for the same target. Any
        // event in between breaks the link, and the first event has no predecessor to look at.
        if (i > 0) {
            const auto* cap = std::get_if<event::Capped>(&events[i - 1]);
            if (const auto target = cappableTarget(event); cap && target && *target == cap->target) {
                made = capped(made, cap->target);
            }
        }

        // One number stands for all hits on the hero in the batch, less what the shield absorbed.
        // Hits of 12.4 and 5 with 3 absorbed give 14.4, shown as 14. Froze adds no amount of its
        // own.
        if (anchor && *anchor == i) {
            double total = 0;
            for (const GameEvent& e : events) {
                if (const auto* hit = std::get_if<event::HeroHit>(&e)) {
                    total += hit->damage;
                } else if (const auto* absorbed = std::get_if<event::ShieldAbsorbed>(&e)) {
                    total -= absorbed->amount;
                }
            }
            // The sum is cut off at 0 because the absorbed amount can exceed the hits, and a
            // result that rounds to 0 shows no number.
            if (const std::int64_t value = rounded(std::max(total, 0.0)); value > 0) {
                made.push_back(command::Number{std::nullopt, value, NumberStyle::Kind::normal});
            }
        }

        for (SceneCommand& c : made) {
            // The limit covers the whole batch, not each event. Once it is reached, further
            // effects are dropped, but commands that are not effects still go through in their
            // order.
            if (c.isEffect()) {
                if (effects >= maxEffects) {
                    continue;
                }
                ++effects;
            }
            out.push_back(std::move(c));
        }
    }
    return out;
}

}  // namespace kestrovan
