/*
 * Builds the engines, contexts, monsters and effects that engine tests start from, and picks
 * events of one type out of a result list. A test calls fresh, changes the engine's state, and
 * only then contextOf, since the context holds what the engine gave at that moment.
 */
#pragma once

// Small builders for the engine tests: engines in chosen positions, monsters, and event look-ups.

#include "core/Engine.h"

#include <optional>
#include <vector>

namespace kestrovan::enginetest {

// The seed is fixed at 1, so a test that needs other draws sets the generator state itself.
inline Engine fresh(HeroClass heroClass = HeroClass::warrior, const Rules& rules = Rules::standard()) {
    return Engine::newGame(heroClass, 1, rules);
}

/// The context a tick would build for the engine now.
inline TickContext contextOf(const Engine& engine, bool restBonus = false) {
    ActiveEffects active = engine.activeEffectsAndSources();
    // Must come before the effects are moved into the context below.
    const HeroStats stats = engine.heroStats(active.effects);
    return TickContext(restBonus, std::move(active.effects), std::move(active.sources), stats);
}

inline Monster monster(MonsterKind kind, double health) {
    return Monster(health, kind, std::nullopt);
}

inline Monster boss(BossKind kind, double health) {
    Monster made(health, std::nullopt, kind);
    made.isBoss = true;
    return made;
}

template <typename T>
std::vector<T> eventsOf(const std::vector<GameEvent>& events) {
    std::vector<T> found;
    for (const GameEvent& event : events) {
        if (const auto* match = std::get_if<T>(&event)) {
            found.push_back(*match);
        }
    }
    return found;
}

template <typename T>
std::size_t countOf(const std::vector<GameEvent>& events) {
    return eventsOf<T>(events).size();
}

// The place in the whole list, not among the matches. Empty when no T stands at or after from, so
// dereference it only where one must exist.
template <typename T>
std::optional<std::size_t> indexOf(const std::vector<GameEvent>& events, std::size_t from = 0) {
    for (std::size_t i = from; i < events.size(); ++i) {
        if (std::holds_alternative<T>(events[i])) {
            return i;
        }
    }
    return std::nullopt;
}

inline Effect passive(Action action) {
    return Effect(trigger::Passive{}, 1.0, std::move(action));
}

}  // namespace kestrovan::enginetest
