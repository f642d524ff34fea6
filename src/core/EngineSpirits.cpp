#include <algorithm>

#include "core/Engine.h"
#include "core/EngineCache.h"
#include "core/Saturating.h"

namespace kestrovan {

namespace {

using SpiritMask = std::uint32_t;

SpiritMask maskOf(SpiritID spirit) { return SpiritMask{1} << static_cast<unsigned>(spirit); }

SpiritMask maskOf(const std::vector<SpiritID>& spirits) {
    SpiritMask mask = 0;
    for (SpiritID spirit : spirits) {
        mask |= maskOf(spirit);
    }
    return mask;
}

}  // namespace

std::vector<SpiritID> Engine::distinct(const std::vector<SpiritID>& spirits) {
    std::vector<SpiritID> result;
    SpiritMask seen = 0;
    for (SpiritID spirit : spirits) {
        if ((seen & maskOf(spirit)) == 0) {
            seen |= maskOf(spirit);
            result.push_back(spirit);
        }
    }
    return result;
}

void Engine::updateActiveSpirits(const std::vector<SpiritID>& spirits, TickContext& ctx) {
    auto& run = state.run;
    const SpiritMask given = maskOf(spirits);
    const SpiritMask stored = run.activeSpirits.has_value() ? maskOf(*run.activeSpirits) : 0;
    if (given != stored) {
        ctx.events.push_back(event::SpiritsChanged{spirits});
        if (spirits.empty()) {
            run.activeSpirits.reset();
        } else {
            run.activeSpirits = spirits;
        }
    }
    if (run.spiritTicks.has_value()) {
        auto& counters = *run.spiritTicks;
        const auto dropped =
            erase_if(counters, [given](const auto& entry) { return (given & maskOf(entry.first)) == 0; });
        if (dropped > 0 && counters.empty()) {
            run.spiritTicks.reset();
        }
    }
}

void Engine::spiritStep(const std::vector<SpiritID>& spirits, TickContext& ctx) {
    auto& run = state.run;
    for (SpiritID spirit : spirits) {
        const std::optional<SpiritAttack> attack = spiritAttack(rules, spirit);
        if (!attack.has_value()) {
            continue;
        }
        if (!run.spiritTicks.has_value()) {
            run.spiritTicks.emplace();
        }
        // The counter's entry is made before the strike and written after it; the strike never
        // looks at the counters.
        std::int64_t& counter = run.spiritTicks->try_emplace(spirit, 0).first->second;
        const std::int64_t n = counter;
        if (attack->period >= 1 && n % attack->period == 0) {
            strike(spirit, *attack, ctx);
        }
        counter = saturatingAdd(n, 1);
    }
}

void Engine::strike(SpiritID spirit, const SpiritAttack& attack, TickContext& ctx) {
    auto& run = state.run;
    // 1. Targets.
    const SlotList order = frontToBackSlots();
    const auto reach = static_cast<std::size_t>(std::max<std::int64_t>(saturatingAdd(attack.hops, 1), 0));
    const std::size_t count = std::min(order.size(), reach);
    if (count == 0) {
        return;
    }
    // 2.
    const std::size_t insertAt = ctx.events.size();
    const ImpactSource source = ImpactSource::spirit(spirit);
    std::vector<SpiritHit> hits;
    hits.reserve(count);
    // 3.
    const double heroAttack = ctx.stats.attack;
    for (std::size_t k = 0; k < count; ++k) {
        const std::int64_t slot = order[k];
        Monster& monster = run.monsters[static_cast<std::size_t>(slot)];
        if (!(monster.health > 0)) {
            continue;
        }
        ctx.gateCapped = false;
        const MonsterTraits& monsterTraits = traitsOf(monster);
        if (monster.kind.has_value() && monsterTraits.shell && !monster.shellUsed.value_or(false)) {
            monster.shellUsed = true;
            ctx.events.push_back(event::Blocked{slot, false});
            continue;
        }
        double d = attack.fraction * heroAttack;
        if (monster.bossKind == BossKind::walkingTower && monster.health > rules.stoneskinUntil * monster.maxHealth) {
            d = d * rules.stoneskinFactor;
        }
        bool capped = false;
        if (monsterTraits.hitCap < 1) {
            const double cap = monsterTraits.hitCap * monster.maxHealth;
            if (d > cap) {
                ctx.gateCapped = true;
                ctx.events.push_back(event::Capped{slot, cap});
                d = cap;
                capped = true;
            }
        }
        hits.push_back(SpiritHit{slot, d, capped});
        dealDamage(slot, d, source, killcause::Strike{}, ctx);
    }
    // 4.
    ctx.events.insert(ctx.events.begin() + static_cast<std::ptrdiff_t>(insertAt),
                      event::SpiritAttack{spirit, std::move(hits)});
}

GameEvents Engine::awaken(SpiritID spirit) {
    if (!state.spiritsAwakened.has_value()) {
        state.spiritsAwakened.emplace();
    }
    if (!state.spiritsAwakened->insert(spirit).second) {
        return {};
    }
    return {event::SpiritAwakened{spirit}};
}

}  // namespace kestrovan
