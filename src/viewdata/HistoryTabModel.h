#pragma once

// What the History tab shows besides the models of one run: which run is in
// the detail, the list of runs with their texts, the detail's headline, and
// the end dates and percentages as the tab writes them.

#include "core/Identifiers.h"
#include "core/IsoDate.h"
#include "core/RunRecord.h"
#include "text/Locale.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan::HistoryTabModel {

struct RunRow {
    std::int64_t number = 0;
    HeroClass heroClass{};
    // The run's name, upper-cased.
    std::string title;
    // Highest stage and hero level.
    std::string stageLevel;
    // The playing time, with the end date when known ("now" for the run in
    // progress).
    std::string focusLine;
    // The run shown in the detail.
    bool on = false;
    bool operator==(const RunRow&) const = default;
};

// The finished run numbered `selected`; the run in progress when nothing is
// selected or the selected run is no longer kept.
const RunRecord& shownRun(const RunRecord& current, const std::vector<RunRecord>& history,
                          std::optional<std::int64_t> selected);

// The run in progress first, then the finished runs (kept oldest first)
// newest first. Only the row of the selected run is on, so a selection of a
// run no longer kept lights none.
std::vector<RunRow> rows(const RunRecord& current, const std::vector<RunRecord>& history,
                         const std::map<std::int64_t, Date>& runEndDates, std::optional<std::int64_t> selected,
                         const Locale& locale);

// The run title ("current" for the run in progress, else the run's number),
// the class's name and the highest stage.
std::string headline(const RunRecord& record, bool open, const Locale& locale);

// A run's end date in the local time zone as an abbreviated month and day.
std::string endDate(Date date, const Locale& locale);

// A share as a whole percentage in the locale's style.
std::string wholePercent(double share, const Locale& locale);

}  // namespace kestrovan::HistoryTabModel
