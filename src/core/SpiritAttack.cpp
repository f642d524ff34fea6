/*
 * Gives the two striking spirits their attack: period and hops are fixed here, while the damage
 * fraction comes from the rules.
 */
#include "core/SpiritAttack.h"

namespace kestrovan {

std::optional<SpiritAttack> spiritAttack(const Rules& rules, SpiritID spirit) {
    switch (spirit) {
        case SpiritID::emberwisp:
            return SpiritAttack{2, rules.emberwispFraction, 0};
        case SpiritID::knotling:
            return SpiritAttack{3, rules.knotlingFraction, 2};
        default:
            return std::nullopt;
    }
}

}  // namespace kestrovan
