/*
 * Manages the spirits that fight beside the hero. tick reduces the given spirits to distinct ones,
 * updateActiveSpirits stores a changed set and drops the counters of spirits that left, and
 * spiritStep lets each remaining spirit strike when its counter reaches its period. Sets are
 * compared as bit masks, one bit per spirit. awaken separately records a spirit's first awakening.
 */
#include <algorithm>

#include "base/Saturating.h"
#include "core/Engine.h"
#include "core/EngineCache.h"

namespace kestrovan {

namespace {

using SpiritMask = std::uint32_t;

// The enumerator value is the bit position, so it must stay below 32.
SpiritMask maskOf(SpiritID spirit) {
    return SpiritMask{1} << static_cast<unsigned>(spirit);
}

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
    distinct(spirits, result);
    return result;
}

// Keeps the first occurrence of each spirit and its order. The two vectors must be different
// objects, since into is cleared before spirits is read.
void Engine::distinct(const std::vector<SpiritID>& spirits, std::vector<SpiritID>& into) {
    into.clear();
    SpiritMask seen = 0;
    for (SpiritID spirit : spirits) {
        if ((seen & maskOf(spirit)) == 0) {
            seen |= maskOf(spirit);
            into.push_back(spirit);
        }
    }
}

void Engine::updateActiveSpirits(const std::vector<SpiritID>& spirits, TickContext& ctx) {
    auto& run = state.run;
    const SpiritMask given = maskOf(spirits);
    const SpiritMask stored = run.activeSpirits.has_value() ? maskOf(*run.activeSpirits) : 0;
    // Masks ignore order, so the same spirits in another order raise no event and leave the stored
    // list as it was.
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
        // A spirit that leaves loses its counter and starts again from 0 when it returns.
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
        // Counting starts at 0, so a spirit strikes in its first fighting second: period 3 strikes
        // at 0, 3 and 6. The test for at least 1 also prevents a division by zero.
        if (attack->period >= 1 && n % attack->period == 0) {
            strike(spirit, *attack, ctx);
        }
        counter = saturatingAdd(n, 1);
    }
}

void Engine::strike(SpiritID spirit, const SpiritAttack& attack, TickContext& ctx) {
    // 1. Targets.
    const SlotList order = frontToBackSlots();
    // The first target plus one per hop: 2 hops reach 3 monsters, or fewer if fewer stand.
    const auto reach = static_cast<std::size_t>(std::max<std::int64_t>(saturatingAdd(attack.hops, 1), 0));
    const std::size_t count = std::min(order.size(), reach);
    if (count == 0) {
        return;
    }
    // 2.
    const std::size_t insertAt = ctx.events.size();
    const ImpactSource source = ImpactSource::spirit(spirit);
    // Hits are collected first because the attack event lists them all. It is then inserted ahead
    // of the events the hits raised, so the strike precedes its consequences.
    std::vector<SpiritHit> hits;
    hits.reserve(count);
    // 3.
    const double d = attack.fraction * ctx.stats.attack;
    const auto record = [&hits](std::int64_t slot, double damage, bool capped) {
        hits.push_back(SpiritHit{slot, damage, capped});
    };
    for (std::size_t k = 0; k < count; ++k) {
        effectHit(order[k], d, source, killcause::Strike{}, ctx, record);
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
