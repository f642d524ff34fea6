#pragma once

// The stat tiles of a run in the History tab and its kills by monster kind.

#include "core/Identifiers.h"
#include "core/RunRecord.h"
#include "text/Locale.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan::RunStatsModel {

// Shown instead of a number a record does not hold.
inline constexpr std::string_view missing = "\u2014";

struct Tiles {
    std::string deaths;
    std::string bosses;
    std::string gold;
    // The catalog's "… spent" text around the number or the dash.
    std::string goldSpent;
    std::string kills;
    bool operator==(const Tiles&) const = default;
};

struct KindCount {
    MonsterKind kind{};
    std::int64_t count = 0;
    bool operator==(const KindCount&) const = default;
};

// The run in progress (`open`), or a finished run that holds at least one of
// the counters older saves lack; only runs saved before them are not counted.
bool isCounted(const RunRecord& record, bool open);

// Deaths, gold and gold spent show the dash for a record that is not
// counted and 0 for a counter it lacks; bosses are "won/fought" (or just won
// when the fights are not known), never grouped; kills always show.
Tiles tiles(const RunRecord& record, bool open, const Locale& locale);

// The kinds with kills, most first; equal counts in the kinds' own order.
std::vector<KindCount> killsByKind(const RunRecord& record);

}  // namespace kestrovan::RunStatsModel
