#pragma once

#include "base/JsonFwd.h"
#include "core/Decision.h"
#include "core/Identifiers.h"
#include "core/ImpactSource.h"
#include "core/IndexedMap.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrovan {

/// The record of one finished run.
struct RunRecord {
    /// The run's number, 1 for the first run of a game.
    std::int64_t number = 0;
    HeroClass heroClass = HeroClass::warrior;
    std::int64_t startStage = 0;
    std::int64_t maxStage = 0;
    std::int64_t heroLevel = 0;
    /// Seconds played in the run.
    std::int64_t ticks = 0;
    std::int64_t kills = 0;
    std::int64_t bossesDefeated = 0;
    /// Runes the rebirth that ended the run paid.
    std::int64_t runes = 0;
    std::vector<Decision> decisions;
    ImpactMap damageBySource;
    ImpactMap supportBySource;
    std::optional<std::int64_t> deaths;
    std::optional<std::int64_t> bossFights;
    std::optional<double> goldEarned;
    std::optional<double> goldSpent;
    std::optional<EnumMap<MonsterKind, std::int64_t>> killsByKind;

    /// One bar of the impact chart.
    struct Impact {
        ImpactSource source;
        double damage = 0;
        bool operator==(const Impact&) const = default;
    };

    /// The `count` largest damage sources of the build (spirits and the plain
    /// attack left out), largest first, equal damage by key text.
    std::vector<Impact> topImpacts(std::size_t count) const;

    bool operator==(const RunRecord&) const = default;
};

/// JSON object with every field as a member; the five optional fields are
/// written only when present.
Json toJson(const RunRecord& record);
RunRecord readRunRecord(const Json& json);

}  // namespace kestrovan
