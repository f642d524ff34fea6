/*
 * Turns a run record's counters into display texts for the stat tiles and into a ranked list of
 * kills by kind. The answer of isCounted picks, for deaths, gold and gold spent alike, whether an
 * absent counter reads as 0 or as the dash.
 */
#include "viewdata/RunStatsModel.h"

#include "text/UIText.h"
#include "viewdata/PanelModel.h"

#include <fmt/format.h>

#include <algorithm>

namespace kestrovan::RunStatsModel {

bool isCounted(const RunRecord& record, bool open) {
    // The optional counters are tested for presence, not for value, so a finished run that holds a
    // death count of 0 is still counted.
    return open || record.deaths || record.bossFights || record.goldEarned || record.goldSpent || record.killsByKind;
}

Tiles tiles(const RunRecord& record, bool open, const Locale& locale) {
    const bool counted = isCounted(record, open);
    const auto counter = [&](double value) {
        return counted ? PanelModel::number(value, locale) : std::string(missing);
    };
    Tiles tiles;
    tiles.deaths = counter(static_cast<double>(record.deaths.value_or(0)));
    tiles.bosses = record.bossFights ? fmt::format("{}/{}", record.bossesDefeated, *record.bossFights)
                                     : fmt::format("{}", record.bossesDefeated);
    tiles.gold = counter(record.goldEarned.value_or(0));
    tiles.goldSpent = UIText::text(UIText::Key::historyTileGoldSpent,
                                   textArguments(TextArgument::text(counter(record.goldSpent.value_or(0)))), locale);
    tiles.kills = PanelModel::number(static_cast<double>(record.kills), locale);
    return tiles;
}

std::vector<KindCount> killsByKind(const RunRecord& record) {
    std::vector<KindCount> list;
    if (record.killsByKind) {
        for (const auto& [kind, count] : *record.killsByKind) {  // in the kinds' order
            if (count > 0) {
                list.push_back({kind, count});
            }
        }
    }
    // Stability keeps ties in the order they were gathered: counts 3, 7, 3 become 7, 3, 3 with the
    // earlier 3 first.
    std::stable_sort(list.begin(), list.end(),
                     [](const KindCount& a, const KindCount& b) { return a.count > b.count; });
    return list;
}

}  // namespace kestrovan::RunStatsModel
