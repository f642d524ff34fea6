#include "viewdata/HistoryTabModel.h"

#include "text/GameText.h"
#include "text/UIText.h"
#include "viewdata/IcuText.h"
#include "viewdata/ImpactModel.h"

#include <fmt/format.h>
#include <unicode/datefmt.h>
#include <unicode/numberformatter.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kestrovan::HistoryTabModel {

namespace {

namespace Key = UIText::Key;
using A = TextArgument;

std::string runName(std::int64_t number, const Locale& locale) {
    return UIText::text(Key::historyRun, textArguments(A::count(number)), locale);
}

std::string upperCased(const std::string& text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    return utf8(unicode.toUpper(icu::Locale::getRoot()));
}

RunRow row(const RunRecord& run, std::optional<std::string> date, bool on, const Locale& locale) {
    const std::string focus = ImpactModel::focusText(run.ticks, locale);
    return RunRow{
        run.number,
        run.heroClass,
        upperCased(runName(run.number, locale)),
        UIText::text(Key::historyStageLevel, textArguments(A::count(run.maxStage), A::count(run.heroLevel)), locale),
        date ? UIText::text(Key::historyFocusDate, textArguments(A::text(focus), A::text(*date)), locale) : focus,
        on,
    };
}

}  // namespace

const RunRecord& shownRun(const RunRecord& current, const std::vector<RunRecord>& history,
                          std::optional<std::int64_t> selected) {
    if (selected) {
        const auto found =
            std::find_if(history.begin(), history.end(), [&](const RunRecord& run) { return run.number == *selected; });
        if (found != history.end()) {
            return *found;
        }
    }
    return current;
}

std::vector<RunRow> rows(const RunRecord& current, const std::vector<RunRecord>& history,
                         const std::map<std::int64_t, Date>& runEndDates, std::optional<std::int64_t> selected,
                         const Locale& locale) {
    std::vector<RunRow> list;
    list.reserve(history.size() + 1);
    list.push_back(row(current, UIText::text(Key::historyNow), !selected, locale));
    for (auto run = history.rbegin(); run != history.rend(); ++run) {
        std::optional<std::string> date;
        if (const auto end = runEndDates.find(run->number); end != runEndDates.end()) {
            date = endDate(end->second, locale);
        }
        list.push_back(row(*run, std::move(date), selected == run->number, locale));
    }
    return list;
}

std::string headline(const RunRecord& record, bool open, const Locale& locale) {
    const std::string title = open ? UIText::text(Key::historyCurrent) : runName(record.number, locale);
    return UIText::text(
        Key::historyTitle,
        textArguments(A::text(title), A::text(GameText::name(record.heroClass)), A::count(record.maxStage)), locale);
}

std::string endDate(Date date, const Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createInstanceForSkeleton(icu::UnicodeString("MMMd"), icuLocale(locale), status));
    if (U_FAILURE(status) || !format) {
        return formatIsoDate(date).substr(5, 5);  // "MM-DD" in UTC
    }
    icu::UnicodeString text;
    format->format(static_cast<UDate>(date.time_since_epoch().count()) * 1000.0, text);
    return utf8(text);
}

std::string wholePercent(double share, const Locale& locale) {
    const double value = std::isfinite(share) ? share : 0;
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted = icu::number::NumberFormatter::withLocale(icuLocale(locale))
                               .unit(icu::MeasureUnit::getPercent())
                               .scale(icu::number::Scale::powerOfTen(2))
                               .precision(icu::number::Precision::integer())
                               .formatDouble(value, status);
    icu::UnicodeString text = formatted.toString(status);
    return U_SUCCESS(status) ? utf8(text) : fmt::format("{:.0f}%", value * 100);
}

}  // namespace kestrovan::HistoryTabModel
