#include "app/LandTracker.h"

namespace kestrovan {

std::optional<LandChange> LandTracker::update(const GameState* state, const Rules& rules, bool fromBatch) {
    const Land target = override ? *override : state ? landOf(*state, rules) : Land::ruins;
    if (land == target) {
        return std::nullopt;
    }
    land = target;
    ++revision;
    return LandChange{target, fromBatch, revision};
}

}  // namespace kestrovan
