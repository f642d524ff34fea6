/*
 * Exercises the functions that turn run records into the list, headline, dates and percentages of
 * the history tab. The tests build small records with run, then compare whole rows with texts put
 * together from the same text keys. Selection is checked along two paths that must agree: the row
 * that is lit and the record that is shown.
 */
#include "viewdata/HistoryTabModel.h"

#include "text/GameText.h"
#include "text/UIText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace kestrovan {
namespace history_tab_test {

namespace Key = UIText::Key;
using A = TextArgument;
using HistoryTabModel::RunRow;

const Locale enUS{"en_US"};

// Stage and level are derived from the number, so a row mixed up with another run shows at once:
// run 3 has stage 13 and level 23.
RunRecord run(std::int64_t number, std::int64_t ticks) {
    RunRecord record;
    record.number = number;
    record.heroClass = HeroClass::mage;
    record.maxStage = 10 + number;
    record.heroLevel = 20 + number;
    record.ticks = ticks;
    return record;
}

// Noon in UTC, the same day in nearly every time zone.
Date noonOf(std::chrono::year_month_day day) {
    return std::chrono::sys_days(day) + std::chrono::hours(12);
}

std::string stageLevel(std::int64_t stage, std::int64_t level) {
    return UIText::text(Key::historyStageLevel, textArguments(A::count(stage), A::count(level)), enUS);
}
std::string focusDate(const std::string& focus, const std::string& date) {
    return UIText::text(Key::historyFocusDate, textArguments(A::text(focus), A::text(date)), enUS);
}

TEST(HistoryTabModelTest, TheRunInProgressLeadsTheListAndFinishedRunsFollowNewestFirst) {
    using namespace std::chrono;
    const RunRecord current = run(3, 10);
    const std::vector<RunRecord> history{run(1, 3599), run(2, 7200)};
    // Run 2 has no end date, so its row carries the focus time alone. The entry for run 7 matches
    // no record and must not add a row.
    const std::map<std::int64_t, Date> ends{{1, noonOf(2026y / March / 5)}, {7, noonOf(2026y / May / 1)}};
    const std::string now = UIText::text(Key::historyNow);

    // The history goes in oldest first and comes out reversed behind the current run. Ticks count
    // as seconds and are cut to whole units: 3599 gives 59 min, 7200 gives 2 h.
    const std::vector<RunRow> expected{
        {3, HeroClass::mage, "RUN 3", stageLevel(13, 23), focusDate("0 min", now), false},
        {2, HeroClass::mage, "RUN 2", stageLevel(12, 22), "2 h", false},
        {1, HeroClass::mage, "RUN 1", stageLevel(11, 21), focusDate("59 min", "Mar 5"), true},
    };
    EXPECT_EQ(HistoryTabModel::rows(current, history, ends, 1, enUS), expected);
    // Addresses are compared because shownRun returns a reference to the caller's own record; a
    // copy would fail here, and the arguments must outlive the result.
    EXPECT_EQ(&HistoryTabModel::shownRun(current, history, 1), &history[0]);

    // Nothing selected: the run in progress is lit and shown.
    const auto unselected = HistoryTabModel::rows(current, history, ends, std::nullopt, enUS);
    EXPECT_TRUE(unselected[0].on);
    EXPECT_FALSE(unselected[2].on);
    EXPECT_EQ(&HistoryTabModel::shownRun(current, history, std::nullopt), &current);

    // A selection of a run no longer kept shows the run in progress and lights no row.
    for (const auto& row : HistoryTabModel::rows(current, history, ends, 99, enUS)) {
        EXPECT_FALSE(row.on) << row.number;
    }
    EXPECT_EQ(&HistoryTabModel::shownRun(current, history, 99), &current);

    // With no finished runs the list is the run in progress alone.
    EXPECT_EQ(HistoryTabModel::rows(current, {}, {}, std::nullopt, enUS).size(), 1u);
}

TEST(HistoryTabModelTest, HeadlineNamesTheRunInProgressOrItsNumber) {
    // Run 4 has stage 14 by the rule in run, which is the count the expected title uses.
    const RunRecord record = run(4, 0);
    const std::string mage = GameText::name(HeroClass::mage);
    const auto title = [&](const std::string& name) {
        return UIText::text(Key::historyTitle, textArguments(A::text(name), A::text(mage), A::count(14)), enUS);
    };
    EXPECT_EQ(HistoryTabModel::headline(record, true, enUS), title(UIText::text(Key::historyCurrent)));
    EXPECT_EQ(HistoryTabModel::headline(record, false, enUS), title("Run 4"));
}

TEST(HistoryTabModelTest, DatesAndPercentagesFollowTheLocale) {
    using namespace std::chrono;
    EXPECT_EQ(HistoryTabModel::endDate(noonOf(2026y / March / 5), enUS), "Mar 5");
    EXPECT_EQ(HistoryTabModel::endDate(noonOf(2026y / December / 24), Locale{"de_DE"}), "24. Dez.");

    const struct {
        double share;
        const char* text;
    } cases[] = {
        {0.256, "26%"}, {0, "0%"}, {0.004, "0%"}, {1.5, "150%"}, {std::numeric_limits<double>::quiet_NaN(), "0%"},
    };
    // Shares are rounded to the nearest whole percent, so 25.6 gives 26 and 0.4 gives 0. Values
    // above one are not capped, and NaN reads as zero.
    for (const auto& c : cases) {
        EXPECT_EQ(HistoryTabModel::wholePercent(c.share, enUS), c.text) << c.share;
    }
    // German puts a no-break space before the sign; an ordinary space would not match.
    EXPECT_EQ(HistoryTabModel::wholePercent(0.256, Locale{"de_DE"}), "26\u00A0%");
}

}  // namespace history_tab_test
}  // namespace kestrovan
