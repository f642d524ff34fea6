/*
 * Tells actions that fire from modifiers that only shape the hero numbers, and checks an effect's
 * trigger as it is built.
 */
#include "core/Effect.h"

#include "base/Fatal.h"

#include <type_traits>
#include <utility>

namespace kestrovan {

namespace {

template <typename T, typename... Ts>
constexpr bool isOneOf = (std::is_same_v<T, Ts> || ...);

}  // namespace

bool Action::isModifier() const {
    return std::visit(
        [](const auto& alternative) {
            using T = std::decay_t<decltype(alternative)>;
            // An action type missing from this list counts as one that fires, so a new modifier
            // has to be added here.
            return isOneOf<T, action::Stat, action::ExecuteRewardMultiplier, action::RarityRolls,
                           action::ExplosionDepth, action::LethalSave, action::ClassChain, action::ClassHeal,
                           action::Dodge, action::FirstHitCrit>;
        },
        *this);
}

Effect::Effect(Trigger trigger_, double chance_, Action action_)
    : trigger(std::move(trigger_)), chance(chance_), action(std::move(action_)) {
    // Tests the member, since the parameter has already been moved from.
    if (const auto* every = std::get_if<trigger::Every>(&trigger); every && every->seconds < 1) {
        fatal("Effect: an every-trigger needs at least 1 second");
    }
}

}  // namespace kestrovan
