/*
 * Turns a run's record into two ordered lists of bars and its playing time into a short text.
 * `bars` gathers plain source and value entries, puts them in order, and hands each list to
 * `scaled` together with the total of the whole map it came from. `scaled` keeps the order it is
 * given, so all sorting has to be done before that call.
 */
#include "viewdata/ImpactModel.h"

#include "text/UIText.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kestrovan::ImpactModel {

namespace {

struct Entry {
    ImpactSource source;
    double value = 0;
};

bool isFollower(const ImpactSource& source) {
    return std::holds_alternative<SpiritID>(source) || std::holds_alternative<impact::BasicAttack>(source);
}

// Largest first; equal values by key text.
std::vector<Entry> byValue(std::vector<Entry> entries) {
    std::vector<std::pair<std::string, Entry>> keyed;
    keyed.reserve(entries.size());
    for (auto& entry : entries) {
        // std::move is only a cast here; the entry is moved inside emplace_back, after encoded()
        // has run, so the key is read from an intact source.
        keyed.emplace_back(entry.source.encoded(), std::move(entry));
    }
    // The keys are built once above, not again in each comparison. Values 40, 90, 40 with keys
    // "b", "c", "a" come out as 90 "c", 40 "a", 40 "b".
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.second.value != b.second.value) {
            return a.second.value > b.second.value;
        }
        return a.first < b.first;
    });
    std::vector<Entry> sorted;
    sorted.reserve(keyed.size());
    for (auto& [key, entry] : keyed) {
        sorted.push_back(std::move(entry));
    }
    return sorted;
}

double total(const ImpactMap& map) {
    double sum = 0;
    for (const auto& [source, value] : map) {
        sum += value;
    }
    return sum;
}

std::vector<ImpactBar> scaled(const std::vector<Entry>& list, double total) {
    if (list.empty()) {
        return {};
    }
    // The first entry need not be the largest, since the damage list is two sorted groups in a
    // row. Build values 300 and 150 followed by a spirit's 600 give a largest of 600 and fractions
    // 0.5, 0.25 and 1.
    const double largest = std::max_element(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
                               return a.value < b.value;
                           })->value;
    std::vector<ImpactBar> bars;
    bars.reserve(list.size());
    for (const Entry& entry : list) {
        // The guards turn a list of zeros into bars of length 0 where the division would give
        // not-a-number.
        bars.push_back(ImpactBar{entry.source, entry.value, largest > 0 ? entry.value / largest : 0,
                                 total > 0 ? entry.value / total : 0});
    }
    return bars;
}

}  // namespace

Bars bars(const RunRecord& record) {
    std::vector<Entry> damage;
    // The order topImpacts returns is kept as it is; only the followers are sorted here.
    for (const auto& impact : record.topImpacts(6)) {
        damage.push_back({impact.source, impact.damage});
    }
    std::vector<Entry> followers;
    for (const auto& [source, value] : record.damageBySource) {
        // Followers that dealt nothing get no bar, while support sources below are added whatever
        // their value.
        if (isFollower(source) && value > 0) {
            followers.push_back({source, value});
        }
    }
    for (auto& entry : byValue(std::move(followers))) {
        damage.push_back(std::move(entry));
    }
    std::vector<Entry> support;
    for (const auto& [source, value] : record.supportBySource) {
        support.push_back({source, value});
    }
    return Bars{scaled(damage, total(record.damageBySource)),
                scaled(byValue(std::move(support)), total(record.supportBySource))};
}

FocusParts focusParts(std::int64_t seconds) {
    if (seconds < 3600) {
        // Negative time counts as 0. The division drops the rest, so 3599 seconds give 59 minutes
        // and 7199 give 1 hour.
        return FocusParts::minutes(std::max<std::int64_t>(seconds, 0) / 60);
    }
    return FocusParts::hours(seconds / 3600);
}

std::string focusText(std::int64_t seconds, const Locale& locale) {
    const FocusParts parts = focusParts(seconds);
    const auto key = parts.unit == FocusParts::Unit::hours ? UIText::Key::historyHours : UIText::Key::historyMinutes;
    return UIText::text(key, textArguments(TextArgument::count(parts.count)), locale);
}

}  // namespace kestrovan::ImpactModel
