/*
 * Checks how display settings are read from a key-value store, written back, and announced through
 * two channels, a change report and a plain observer call. A test fills the fixture's store first
 * and then calls make(), which zeroes the write count and connects both listeners, so preparation
 * is never counted as a write of the settings. The table tests put a new store in place for each
 * row, because make() builds on whatever the fixture holds at that moment.
 */
#include "placement/DisplaySettings.h"

#include "platform/MemoryUserDefaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

using Change = DisplaySettings::Change;

// Counts the writes that reach the store.
class CountingDefaults : public MemoryUserDefaults {
public:
    // Counts from the last make(). The reset comes before the settings are constructed, so a write
    // made during construction would show up as well.
    int writes = 0;

private:
    void changed() override { ++writes; }
};

struct DisplaySettingsFixture : ::testing::Test {
    std::shared_ptr<CountingDefaults> store = std::make_shared<CountingDefaults>();
    // Kept in the order received, since the tests compare the sequence and not just the set. It
    // lives as long as the test, so loops and later steps must clear it themselves.
    std::vector<Change> reports;
    int notifications = 0;

    // Fill the store before calling this, or the preparation is counted in writes. The callbacks
    // capture the fixture, which outlives the returned object when a test holds it in a local
    // variable.
    std::unique_ptr<DisplaySettings> make() {
        store->writes = 0;
        auto settings = std::make_unique<DisplaySettings>(store);
        settings->onChange = [this](Change change) { reports.push_back(change); };
        settings->observe([this] { ++notifications; });
        return settings;
    }
};

TEST_F(DisplaySettingsFixture, AnEmptyStoreGivesTheFallbacksAndStaysEmpty) {
    const auto s = make();
    EXPECT_EQ(s->side(), StripSide::left);
    EXPECT_TRUE(s->hideInFullscreen());
    EXPECT_FALSE(s->notchNoteShown());
    EXPECT_TRUE(s->showStatusIcon());
    EXPECT_EQ(s->statusIcon(), StatusIcon::mage);
    EXPECT_TRUE(s->showStrip());
    EXPECT_FALSE(s->skyFollowsSun());
    EXPECT_EQ(s->panelScale(), 1.0);
    EXPECT_EQ(s->strip(), StripChoice::left);
    // Fallbacks are answered on reading and not saved, so an untouched setting leaves no key
    // behind.
    EXPECT_EQ(store->writes, 0);
}

TEST_F(DisplaySettingsFixture, StoredValuesAreReadAndUnusableOnesFallBackWithoutBeingRewritten) {
    struct Case {
        std::string key;
        DefaultsValue stored;
        // A predicate rather than an expected value, because the getters return different types.
        std::function<bool(const DisplaySettings&)> check;
    };
    // Makes the stored value a real string even where the text looks like a number or a bool, such
    // as "1.25" or "false".
    const auto str = [](const char* text) { return DefaultsValue(std::string(text)); };
    // Types are matched strictly: the text "1.25" gives scale 1.0, and the integer 0 does not
    // switch hideInFullscreen off. Names must match in case too, so "Right" gives left. Each
    // unusable value would lead to a different result from the fallback if it were converted, so a
    // lenient reader would fail here.
    const std::vector<Case> cases = {
        {"display.panelScale", 1.25, [](auto& s) { return s.panelScale() == 1.25; }},
        {"display.panelScale", 1.5, [](auto& s) { return s.panelScale() == 1.5; }},
        {"display.panelScale", 1.3, [](auto& s) { return s.panelScale() == 1.0; }},
        {"display.panelScale", 2.0, [](auto& s) { return s.panelScale() == 1.0; }},
        {"display.panelScale", str("1.25"), [](auto& s) { return s.panelScale() == 1.0; }},
        {"display.side", str("belowNotch"), [](auto& s) { return s.side() == StripSide::belowNotch; }},
        {"display.side", str("right"), [](auto& s) { return s.side() == StripSide::right; }},
        {"display.side", str("below"), [](auto& s) { return s.side() == StripSide::left; }},
        {"display.side", str("Right"), [](auto& s) { return s.side() == StripSide::left; }},
        {"display.side", true, [](auto& s) { return s.side() == StripSide::left; }},
        {"display.statusIcon", str("sword"), [](auto& s) { return s.statusIcon() == StatusIcon::sword; }},
        {"display.statusIcon", str("dragon"), [](auto& s) { return s.statusIcon() == StatusIcon::mage; }},
        {"display.showStrip", str("false"), [](auto& s) { return s.showStrip(); }},
        {"display.showStrip", false, [](auto& s) { return !s.showStrip() && s.strip() == StripChoice::off; }},
        {"display.hideInFullscreen", std::int64_t{0}, [](auto& s) { return s.hideInFullscreen(); }},
        {"display.hideInFullscreen", false, [](auto& s) { return !s.hideInFullscreen(); }},
        {"display.showStatusIcon", false, [](auto& s) { return !s.showStatusIcon(); }},
        {"display.notchNoteShown", true, [](auto& s) { return s.notchNoteShown(); }},
        {"display.notchNoteShown", std::int64_t{1}, [](auto& s) { return !s.notchNoteShown(); }},
        {"display.skyFollowsSun", true, [](auto& s) { return s.skyFollowsSun(); }},
        {"display.skyFollowsSun", str("true"), [](auto& s) { return !s.skyFollowsSun(); }},
    };
    for (const auto& c : cases) {
        // Several rows use the same key, and a value left from the row before could hide a wrong
        // fallback.
        store = std::make_shared<CountingDefaults>();
        store->set(c.key, c.stored);
        const auto s = make();
        // The index tells apart rows with the same key. It relies on c being a reference: a copy
        // would not lie inside the vector, and the subtraction would be meaningless.
        EXPECT_TRUE(c.check(*s)) << c.key << " #" << (&c - cases.data());
        EXPECT_EQ(store->writes, 0) << c.key;
        // The unusable value must also still be there with its original type, not replaced by the
        // fallback.
        EXPECT_EQ(store->value(c.key), c.stored) << c.key;
    }
}

TEST_F(DisplaySettingsFixture, EachRealChangeIsStoredNotifiedAndReportedOnce) {
    const auto s = make();
    s->setSide(StripSide::belowNotch);
    s->setStatusIcon(StatusIcon::cleric);
    s->setPanelScale(1.3);  // writes are not held to the offered scales
    s->setHideInFullscreen(false);
    s->setSkyFollowsSun(true);
    s->setNotchNoteShown(true);
    EXPECT_EQ(reports, (std::vector{Change::side, Change::statusIcon, Change::panelScale, Change::hideInFullscreen,
                                    Change::skyFollowsSun, Change::notchNoteShown}));
    // One observer call for each of the six setters, the same number as the reports.
    EXPECT_EQ(notifications, 6);
    EXPECT_EQ(store->string("display.side"), "belowNotch");
    EXPECT_EQ(store->string("display.statusIcon"), "cleric");
    EXPECT_EQ(store->doubleValue("display.panelScale"), 1.3);
    EXPECT_EQ(store->boolValue("display.hideInFullscreen"), false);
    EXPECT_EQ(store->boolValue("display.skyFollowsSun"), true);
    EXPECT_EQ(store->boolValue("display.notchNoteShown"), true);

    // The same values again change nothing.
    const int writes = store->writes;
    s->setSide(StripSide::belowNotch);
    s->setStatusIcon(StatusIcon::cleric);
    s->setPanelScale(1.3);
    s->setHideInFullscreen(false);
    s->setSkyFollowsSun(true);
    s->setNotchNoteShown(true);
    // Neither of these two was set before: they still stand at their fallback of true, so setting
    // a value equal to the fallback is no change either.
    s->setShowStrip(true);
    s->setShowStatusIcon(true);
    // The side is already belowNotch and the strip is shown, so neither half of the combined
    // choice differs.
    s->setStrip(StripChoice::belowNotch);
    EXPECT_EQ(store->writes, writes);
    EXPECT_EQ(reports.size(), 6u);
    EXPECT_EQ(notifications, 6);

    // The store cannot keep a scale that is not a number, and no panel can be drawn at one.
    s->setPanelScale(std::nan(""));
    s->setPanelScale(INFINITY);
    // A test for a changed value would not stop either call, since neither NaN nor infinity equals
    // 1.3. They have to be refused as not finite, and the last usable scale stays.
    EXPECT_EQ(s->panelScale(), 1.3);
    EXPECT_EQ(reports.size(), 6u);
    EXPECT_EQ(store->writes, writes);
}

TEST_F(DisplaySettingsFixture, TurningTheStripOffShowsTheStatusIconAfterwards) {
    // Stored before make(), so the icon starts switched off without a report.
    store->setBool("display.showStatusIcon", false);
    const auto s = make();
    EXPECT_FALSE(s->iconAlwaysShown());
    s->setShowStrip(false);
    // The strip comes first and the icon it brings along second; both new values are also saved.
    EXPECT_EQ(reports, (std::vector{Change::showStrip, Change::showStatusIcon}));
    EXPECT_EQ(store->boolValue("display.showStrip"), false);
    EXPECT_EQ(store->boolValue("display.showStatusIcon"), true);

    // Switching the icon off again while the strip is off: it still stands shown.
    s->setShowStatusIcon(false);
    // This answer follows the strip and not only the icon's own setting: it was false while the
    // strip was shown, and is true now although showStatusIcon() has just gone back to false.
    EXPECT_TRUE(s->iconAlwaysShown());
    reports.clear();
    s->setShowStrip(false);  // already off: the icon stays off, nothing is reported
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(s->showStatusIcon());
    s->setShowStrip(true);  // turning the strip on leaves the icon alone
    EXPECT_EQ(reports, (std::vector{Change::showStrip}));
    EXPECT_FALSE(s->showStatusIcon());

    reports.clear();
    s->setShowStatusIcon(true);
    // Drops the report of the icon being switched on, so that the comparison below sees the
    // strip's call alone.
    reports.clear();
    s->setShowStrip(false);  // the icon already shows: a single report
    EXPECT_EQ(reports, (std::vector{Change::showStrip}));
}

// A StripChoice joins two stored settings, the side and whether the strip shows. Choosing off
// changes only the second, which is why the side can come back later.
TEST_F(DisplaySettingsFixture, StripChoiceKeepsTheSideWhileOff) {
    struct Case {
        std::string name;
        StripSide side;
        bool showStrip;
        StripChoice choice;
        // Expected order matters: where both halves change, the side is reported before the strip.
        std::vector<Change> reports;
        StripChoice after;
    };
    // For example, left and hidden with right chosen changes both halves, while left chosen from
    // the same start only shows the strip. From right and shown, belowNotch changes just the side.
    const std::vector<Case> cases = {
        {"off to another side",
         StripSide::left,
         false,
         StripChoice::right,
         {Change::side, Change::showStrip},
         StripChoice::right},
        {"off to the kept side", StripSide::left, false, StripChoice::left, {Change::showStrip}, StripChoice::left},
        {"off again", StripSide::left, false, StripChoice::off, {}, StripChoice::off},
        {"on to another side",
         StripSide::right,
         true,
         StripChoice::belowNotch,
         {Change::side},
         StripChoice::belowNotch},
        {"on to off", StripSide::right, true, StripChoice::off, {Change::showStrip}, StripChoice::off},
    };
    for (const auto& c : cases) {
        store = std::make_shared<CountingDefaults>();
        // The starting state goes straight into the store as text, so no setter has to run and
        // report before the call under test.
        store->setString("display.side", std::string(rawValue(c.side)));
        store->setBool("display.showStrip", c.showStrip);
        const auto s = make();
        // The fixture is shared by all rows, so the reports of the previous row are still here.
        reports.clear();
        s->setStrip(c.choice);
        EXPECT_EQ(reports, c.reports) << c.name;
        EXPECT_EQ(s->strip(), c.after) << c.name;
    }
    // The side survives the strip going off and on.
    store = std::make_shared<CountingDefaults>();
    const auto s = make();
    s->setStrip(StripChoice::right);
    s->setStrip(StripChoice::off);
    EXPECT_EQ(s->side(), StripSide::right);
    EXPECT_EQ(store->string("display.side"), "right");
    EXPECT_EQ(s->strip(), StripChoice::off);
}

}  // namespace
}  // namespace kestrovan
