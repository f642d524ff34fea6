#pragma once

// The damage and support bars of a run, and its playing time as the run
// list shows it.

#include "core/ImpactSource.h"
#include "core/RunRecord.h"
#include "text/Locale.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrovan {

struct ImpactBar {
    ImpactSource source;
    // The amount the record holds.
    double value = 0;
    // The bar's length: the value over the largest value of its list.
    double fraction = 0;
    // The percentage beside it: the value over the whole map's total.
    double share = 0;
    bool operator==(const ImpactBar&) const = default;
};

namespace ImpactModel {

struct Bars {
    std::vector<ImpactBar> damage;
    std::vector<ImpactBar> support;
    bool operator==(const Bars&) const = default;
};

// Whole hours, or whole minutes below an hour.
struct FocusParts {
    enum class Unit { hours, minutes };
    Unit unit = Unit::minutes;
    std::int64_t count = 0;

    static FocusParts hours(std::int64_t count) { return {Unit::hours, count}; }
    static FocusParts minutes(std::int64_t count) { return {Unit::minutes, count}; }
    bool operator==(const FocusParts&) const = default;
};

// Damage: the six largest sources of the build (class, upgrades, evolutions,
// runes, rune power), then the spirits and the plain attack that dealt any,
// each group largest first. Support: every source, largest first. Equal
// values go by the source's key text. Shares are of the whole map, so the
// damage shares can add up to less than 1.
Bars bars(const RunRecord& record);

FocusParts focusParts(std::int64_t seconds);
// The run list's "N h" or "N min" for `seconds` of play.
std::string focusText(std::int64_t seconds, const Locale& locale);

}  // namespace ImpactModel

}  // namespace kestrovan
