/*
 * Prepares the active effects once so that a tick need not search them. One pass sorts effect
 * positions by trigger kind and collects the attack shares; a context then either builds such a
 * table from raw lists or shares one already built.
 */
#include "core/TickContext.h"

#include <utility>

namespace kestrovan {

std::shared_ptr<const EffectTable> EffectTable::build(ActiveEffects active) {
    auto table = std::make_shared<EffectTable>();
    table->active = std::move(active);
    const auto& effects = table->active.effects;
    const auto& sources = table->active.sources;
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const Effect& effect = effects[i];
        // Positions index table->active.effects, so that list must keep its order for as long as
        // the table lives.
        if (!effect.action.isModifier()) {
            table->firing[effect.trigger.index()].push_back(static_cast<std::uint32_t>(i));
        }
        if (std::holds_alternative<trigger::Passive>(effect.trigger)) {
            // The bound on i guards against a sources list shorter than the effects; such an
            // effect gets no share.
            if (const auto* stat = std::get_if<action::Stat>(&effect.action);
                stat != nullptr && stat->stat == Stat::attackPercent && i < sources.size()) {
                table->attackShares.push_back(AttackShare{sources[i], stat->value});
                table->attackShareTotal += stat->value;
            }
        }
    }
    table->sums = EffectSums::of(effects);
    return table;
}

TickContext::TickContext(bool restBonus, std::vector<Effect> effects, std::vector<ImpactSource> sources,
                         HeroStats stats)
    : restBonus(restBonus),
      table(EffectTable::build(ActiveEffects{std::move(effects), std::move(sources)})),
      stats(std::move(stats)) {}

TickContext::TickContext(bool restBonus, std::shared_ptr<const EffectTable> table, HeroStats stats)
    : restBonus(restBonus), table(std::move(table)), stats(std::move(stats)) {}

}  // namespace kestrovan
