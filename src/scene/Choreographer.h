#pragma once

// Decides what the battle shows for one batch of game events (one firing of
// the game clock or one player action). Every event maps to zero or more
// scene commands by a fixed table; the batch as a whole is then adjusted:
// hits on monsters that die in the same stretch of the fight lose their hit
// flash, hits right after a damage cap show as capped, the hero's damage taken
// in the batch becomes one number, and cosmetic effects are capped per batch.
// Nothing is kept between batches.

#include "core/GameEvent.h"
#include "core/GameState.h"
#include "scene/SceneCommand.h"

#include <cstdint>
#include <initializer_list>
#include <set>
#include <vector>

namespace kestrovan {

class Choreographer {
public:
    /// The per-event view of the batch that the event table reads.
    struct Context {
        HeroClass heroClass = HeroClass::warrior;
        /// Monster slots killed within this event's stretch of the fight while
        /// they hold the same monster as at this event.
        std::set<std::int64_t> killed;
        /// 0 when the caller does not know it.
        double heroMaxHealth = 0;

        /// The hit flash on `slot`, unless that monster dies in this stretch.
        std::vector<SceneCommand> hit(std::int64_t slot) const;
        /// The candidate for the class's special move when the hero's class is one of `classes`.
        std::vector<SceneCommand> special(std::initializer_list<HeroClass> classes) const;
    };

    /// The strip keeps 6 effects a batch; the panel keeps them all
    /// (std::numeric_limits<std::int64_t>::max()).
    explicit Choreographer(std::int64_t maxEffects) : maxEffects(maxEffects) {}

    /// Effects kept per batch; later ones are dropped.
    std::int64_t maxEffects;

    /// The commands of a whole batch, in order.
    std::vector<SceneCommand> commands(const std::vector<GameEvent>& events, const GameState& state,
                                       double heroMaxHealth) const;

    /// The event table: the commands of one event.
    static std::vector<SceneCommand> commands(const GameEvent& event, const Context& context);

    /// One kill set per event, in batch order. `waveSpawned` and
    /// `bossFightStarted` open a new stretch; a kill marks its slot for every
    /// event of the stretch that sees the same monster in that slot, before and
    /// after the kill, but not across a `monsterJoined` into that slot.
    static std::vector<std::set<std::int64_t>> killedPerSegment(const std::vector<GameEvent>& events);

    /// The commands of a hit whose damage was capped: no hit flash and no
    /// burst on `slot`, and its numbers in the capped style.
    static std::vector<SceneCommand> capped(const std::vector<SceneCommand>& commands, std::int64_t slot);

    /// A burst and a small number on `slot`.
    static std::vector<SceneCommand> small(std::int64_t slot, double value);

    /// An amount from the game as a displayed whole number: halves away from
    /// zero. Not a number gives 0; amounts beyond the range give its ends.
    static std::int64_t rounded(double amount);
};

}  // namespace kestrovan
