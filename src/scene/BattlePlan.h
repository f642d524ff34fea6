#pragma once

// The pure arithmetic of a battle batch and of the actors' motion: which
// commands of a batch are played, what the hero does, when its blow lands,
// how far survivors walk up and how far actors slide. No layers, no clock.

#include "hibit/ArtFile.h"
#include "scene/SceneCommand.h"
#include "scene/SpecialGate.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace kestrovan::plan {

enum class HeroAction { attack, special };

struct Collapsed {
    std::vector<SceneCommand> commands;
    bool collapsed = false;
};

// A batch spanning several waves (or boss arrivals) keeps only its last one,
// prefixed by the hero's last return (or death) and the last earlier spirit
// change and hero poison state when the tail does not set them itself.
Collapsed collapseCatchUp(const std::vector<SceneCommand>& commands);

// Every spirit keeps only its last attack of the batch; other commands stay in order.
std::vector<SceneCommand> lastSpiritAttacks(const std::vector<SceneCommand>& commands);

// The hero's own action for a batch. Every special candidate is offered to
// the gate (so the bard's count advances for each), at most one special results.
std::optional<HeroAction> heroAction(const std::vector<SceneCommand>& commands, SpecialGate& gate);

// Seconds from the start of an animation to the start of its hit frame:
// durations below 1 count as 1; no hit frame (or one at 0 or below) gives 0.
double hitDelay(const ArtAnimation& animation);

// Walk-up distances in art pixels of the slots that survive `removed`, for
// those whose place changes.
std::map<std::int64_t, std::int64_t> walks(const std::set<std::int64_t>& live, const std::set<std::int64_t>& removed,
                                           const std::vector<double>& slotXs);

// What a command's slot names: the boss for slot 0 while a boss stands, a live monster, or nothing.
enum class Actor { boss, monster };
std::optional<Actor> resolve(std::int64_t slot, const std::set<std::int64_t>& live, bool boss);

// The slide-in offsets (art pixels) of an actor standing at art x `x` on a
// strip `visibleWidth` columns wide.
std::vector<std::int64_t> slideOffsets(double visibleWidth, double x);
// The slide-out offsets of an actor at art x `x` whose box reaches `boxMaxX`.
std::vector<std::int64_t> slideOutOffsets(double visibleWidth, double x, double boxMaxX);

// x of the rank-th live slot (ranks past the last slot stand on the last).
int rankX(std::int64_t rank);

}  // namespace kestrovan::plan
