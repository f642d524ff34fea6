/*
 * Filters bard candidates by count first, then holds all classes to one shared cooldown.
 */
#include "scene/SpecialGate.h"

#include "platform/Clocks.h"

#include <utility>

namespace kestrovan {

SpecialGate::SpecialGate(Clock clock) : now(clock ? std::move(clock) : Clock(monotonicSeconds)) {}

bool SpecialGate::admit(HeroClass kind) {
    if (kind == HeroClass::bard) {
        ++bardAttacks;
        // The sixth, twelfth and so on pass; one that then meets the cooldown is lost.
        if (bardAttacks % bardEvery != 0) {
            return false;
        }
    }
    const double t = now();
    if (lastSpecial && t - *lastSpecial < cooldown) {
        return false;
    }
    lastSpecial = t;
    return true;
}

}  // namespace kestrovan
