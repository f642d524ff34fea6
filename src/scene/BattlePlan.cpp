#include "scene/BattlePlan.h"

#include "hibit/FrameTiming.h"
#include "scene/HiBitLayout.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace kestrovan::plan {

namespace {

template <class T>
bool is(const SceneCommand& c) {
    return std::holds_alternative<T>(c);
}

}  // namespace

Collapsed collapseCatchUp(const std::vector<SceneCommand>& commands) {
    std::vector<std::size_t> arrivals;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (is<command::SpawnWave>(commands[i]) || is<command::BossEnter>(commands[i])) {
            arrivals.push_back(i);
        }
    }
    if (arrivals.size() < 2) {
        return {commands, false};
    }
    const std::size_t n = arrivals.back();
    // Whether the tail from the last arrival has a command of one of the
    // probes' kinds, and the last one before it.
    const auto tailHas = [&](auto... probes) {
        return std::any_of(commands.begin() + static_cast<std::ptrdiff_t>(n), commands.end(),
                           [](const SceneCommand& c) { return (is<decltype(probes)>(c) || ...); });
    };
    const auto latestBefore = [&](auto... probes) -> std::optional<SceneCommand> {
        for (std::size_t i = n; i-- > 0;) {
            if ((is<decltype(probes)>(commands[i]) || ...)) {
                return commands[i];
            }
        }
        return std::nullopt;
    };
    Collapsed out{{}, true};
    // The hero's last death or return before the last arrival: a hero that
    // came back fights the tail alive, not from its tomb. A death is left to
    // the tail when the tail brings the hero back itself.
    if (auto c = latestBefore(command::HeroRespawn{}, command::HeroDeath{});
        c && (is<command::HeroRespawn>(*c) || !tailHas(command::HeroRespawn{}, command::HeroDeath{}))) {
        out.commands.push_back(std::move(*c));
    }
    if (!tailHas(command::SpiritsChanged{})) {
        if (auto c = latestBefore(command::SpiritsChanged{})) {
            out.commands.push_back(std::move(*c));
        }
    }
    if (!tailHas(command::HeroPoison{})) {
        if (auto c = latestBefore(command::HeroPoison{})) {
            out.commands.push_back(std::move(*c));
        }
    }
    out.commands.insert(out.commands.end(), commands.begin() + static_cast<std::ptrdiff_t>(n), commands.end());
    return out;
}

std::vector<SceneCommand> lastSpiritAttacks(const std::vector<SceneCommand>& commands) {
    std::map<SpiritID, std::size_t> last;
    bool repeated = false;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (const auto* a = std::get_if<command::SpiritAttack>(&commands[i])) {
            repeated = repeated || last.contains(a->spirit);
            last[a->spirit] = i;
        }
    }
    if (!repeated) {
        return commands;
    }
    std::vector<SceneCommand> out;
    out.reserve(commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const auto* a = std::get_if<command::SpiritAttack>(&commands[i]);
        if (!a || last.at(a->spirit) == i) {
            out.push_back(commands[i]);
        }
    }
    return out;
}

std::optional<HeroAction> heroAction(const std::vector<SceneCommand>& commands, SpecialGate& gate) {
    bool special = false;
    bool attack = false;
    for (const SceneCommand& c : commands) {
        if (const auto* candidate = std::get_if<command::HeroSpecialCandidate>(&c)) {
            // Offered even after an admission; the gate then refuses it on its cooldown.
            if (gate.admit(candidate->kind)) {
                special = true;
            }
        } else if (is<command::HeroAttack>(c)) {
            attack = true;
        }
    }
    if (special) {
        return HeroAction::special;
    }
    if (attack) {
        return HeroAction::attack;
    }
    return std::nullopt;
}

double hitDelay(const ArtAnimation& animation) {
    if (!animation.hitAt || *animation.hitAt <= 0) {
        return 0;
    }
    std::int64_t steps = 0;
    const auto end = std::min<std::size_t>(static_cast<std::size_t>(*animation.hitAt), animation.durations.size());
    for (std::size_t i = 0; i < end; ++i) {
        steps += std::max<std::int64_t>(animation.durations[i], 1);
    }
    return FrameTiming::seconds(steps);
}

std::map<std::int64_t, std::int64_t> walks(const std::set<std::int64_t>& live, const std::set<std::int64_t>& removed,
                                           const std::vector<double>& slotXs) {
    std::map<std::int64_t, std::int64_t> out;
    if (slotXs.empty()) {
        return out;
    }
    std::map<std::int64_t, std::size_t> oldRank;
    std::map<std::int64_t, std::size_t> newRank;
    for (const std::int64_t slot : live) {
        oldRank.emplace(slot, oldRank.size());
        if (!removed.contains(slot)) {
            newRank.emplace(slot, newRank.size());
        }
    }
    const std::size_t last = slotXs.size() - 1;
    for (const auto& [slot, rank] : newRank) {
        const std::size_t from = std::min(oldRank.contains(slot) ? oldRank.at(slot) : rank, last);
        const std::size_t to = std::min(rank, last);
        const auto distance = static_cast<std::int64_t>(std::llround(slotXs[from] - slotXs[to]));
        if (distance != 0) {
            out[slot] = distance;
        }
    }
    return out;
}

std::optional<Actor> resolve(std::int64_t slot, const std::set<std::int64_t>& live, bool boss) {
    if (boss && slot == 0) {
        return Actor::boss;
    }
    if (live.contains(slot)) {
        return Actor::monster;
    }
    return std::nullopt;
}

std::vector<std::int64_t> slideOffsets(double visibleWidth, double x) {
    return FrameTiming::easeOut(static_cast<std::int64_t>(std::trunc(visibleWidth - x + 4)), 5);
}

std::vector<std::int64_t> slideOutOffsets(double visibleWidth, double x, double boxMaxX) {
    return FrameTiming::easeIn(static_cast<std::int64_t>(std::trunc(boxMaxX + visibleWidth - x + 4)), 4);
}

int rankX(std::int64_t rank) {
    const auto i = static_cast<std::size_t>(std::clamp<std::int64_t>(rank, 0, HiBitLayout::slotXs.size() - 1));
    return HiBitLayout::slotXs[i];
}

}  // namespace kestrovan::plan
