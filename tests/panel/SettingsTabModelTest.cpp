/*
 * Exercises the settings page's model without a real desktop, clock or stored defaults. Clicks go
 * into the model, and the tests look for their effects in the display settings, the panel state,
 * the recorded preference copies or the fake desktop's list of calls. Time comes from a manual
 * queue that drives both the timers and the wall clock. Some values the model depends on are plain
 * fields or replaceable callbacks, so tests set those first and then refresh or show the model to
 * have it rebuilt.
 */
#include "panel/SettingsTabModel.h"

#include "panel/FakeDesktopActions.h"
#include "panel/PanelTestSupport.h"
#include "platform/ManualMainQueue.h"
#include "platform/MemoryUserDefaults.h"
#include "text/UIText.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include <chrono>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

using namespace std::chrono_literals;

// A whole number of seconds, so that the sky line's text can be compared exactly with 1800000000
// plus the seconds advanced.
const std::chrono::system_clock::time_point start{std::chrono::seconds(1'800'000'000)};

// The model is built from the state, settings, desktop and queue, so these are declared above it
// and outlive it.
struct SettingsFixture : ::testing::Test {
    PanelState state{PanelTab::settings};
    DisplaySettings settings{std::make_shared<MemoryUserDefaults>()};
    testing::FakeDesktopActions desktop;
    ManualMainQueue queue;
    // Wall time is derived from the queue's own seconds, rounded to milliseconds, so advancing the
    // queue by 60 fires due timers and moves the clock by the same minute.
    SettingsTabModel model{state, settings, desktop, queue,
                           [this] { return start + std::chrono::milliseconds(std::llround(queue.now() * 1000)); }};
    std::vector<Preferences> stored;

    SettingsFixture() {
        testing::guiApplication();
        // Only records the copy and never hands it back to the model, which therefore goes on
        // showing the preferences it was given.
        model.setPreferences = [this](const Preferences& preferences) { stored.push_back(preferences); };
    }
};

TEST_F(SettingsFixture, EachGameControlStoresOneChangedCopyOrNothing) {
    Preferences shown;
    // Mixed starting values let the cases cover switching on, switching off and clicking what is
    // already set.
    shown.autoChoose = false;
    shown.autoForge = true;
    shown.autoChooseProfile = AutoChooseProfile::attack;
    model.setPreferencesShown(shown);

    struct Case {
        std::function<void()> click;
        std::optional<Preferences> expected;
    };
    // Builds the expected value from the full shown preferences with one field changed, so
    // comparing whole structs also catches a click that disturbs another field.
    const auto with = [&](auto change) {
        Preferences copy = shown;
        change(copy);
        return std::optional(copy);
    };
    const std::vector<Case> cases{
        {[&] { model.setSwitch("autoEquip", true); }, with([](Preferences& p) { p.autoEquip = true; })},
        {[&] { model.setSwitch("autoForge", false); }, with([](Preferences& p) { p.autoForge = false; })},
        {[&] { model.setSwitch("autoChoose", true); }, with([](Preferences& p) { p.autoChoose = true; })},
        {[&] { model.setSwitch("autoFightBoss", true); }, with([](Preferences& p) { p.autoFightBoss = true; })},
        {[&] { model.setSwitch("autoRebirth", true); }, with([](Preferences& p) { p.autoRebirth = true; })},
        // A profile is stored while choosing is off, which stays off.
        {[&] { model.chooseProfile(3); },
         with([](Preferences& p) { p.autoChooseProfile = AutoChooseProfile::economy; })},
        // The segment already selected, a switch already in place, and
        // nothing that names a field change nothing.
        {[&] { model.chooseProfile(1); }, std::nullopt},
        {[&] { model.setSwitch("autoForge", true); }, std::nullopt},
        {[&] { model.setSwitch("volume", true); }, std::nullopt},
        {[&] { model.chooseProfile(4); }, std::nullopt},
    };
    // Each case starts from the same shown preferences, since no stored copy reaches the model;
    // clearing the record keeps the cases independent of their order.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        stored.clear();
        cases[i].click();
        if (cases[i].expected) {
            ASSERT_EQ(stored.size(), 1U) << "case " << i;
            EXPECT_EQ(stored[0], *cases[i].expected) << "case " << i;
        } else {
            EXPECT_TRUE(stored.empty()) << "case " << i;
        }
    }
    // The switches show what the game holds, not what was clicked.
    EXPECT_FALSE(model.autoEquip());
    // Still attack, at index 1, although index 3 was clicked above and stored economy.
    EXPECT_EQ(model.profile(), 1);
}

TEST_F(SettingsFixture, StripOffKeepsTheStatusIconOnAndItsSwitchShutUntilASideComesBack) {
    // Beside a notch, with a tray: every strip choice is open.
    model.trayShown = [] { return true; };
    model.screenHasNotch = true;
    model.refresh();
    // The icon starts switched off, so its being on after the strip is turned off can only come
    // from that choice.
    settings.setShowStatusIcon(false);
    settings.setSide(StripSide::right);
    EXPECT_TRUE(model.iconSwitchEnabled());
    EXPECT_FALSE(model.iconSwitchOn());

    // Index 3 is Off, while 0 and 1 are the left and right sides. Turning the strip off forces the
    // icon on and locks its switch, so one of the two stays on screen; the attempt to hide the
    // icon below must change nothing.
    model.chooseStrip(3);
    EXPECT_FALSE(settings.showStrip());
    EXPECT_TRUE(settings.showStatusIcon());
    EXPECT_EQ(model.strip(), 3);
    EXPECT_TRUE(model.iconSwitchOn());
    EXPECT_FALSE(model.iconSwitchEnabled());
    model.setShowStatusIcon(false);
    EXPECT_TRUE(settings.showStatusIcon());

    // A side brings the strip back and unlocks the switch, but the icon stays on until the player
    // turns it off.
    model.chooseStrip(0);
    EXPECT_EQ(settings.side(), StripSide::left);
    EXPECT_TRUE(settings.showStrip());
    EXPECT_TRUE(model.iconSwitchEnabled());
    EXPECT_TRUE(model.iconSwitchOn());
    model.setShowStatusIcon(false);
    EXPECT_FALSE(model.iconSwitchOn());

    model.chooseScale(2);
    model.chooseStatusIcon(3);
    // Index 9 names no icon, so the sword chosen just before must remain.
    model.chooseStatusIcon(9);
    EXPECT_EQ(settings.panelScale(), 1.5);
    EXPECT_EQ(settings.statusIcon(), StatusIcon::sword);
    EXPECT_EQ(model.scaleTitles(), QStringList({"100%", "125%", "150%"}));
}

// Without a notch the sides place the strip alike, and without a tray the
// strip is all that stays on screen: those choices are shut and say why,
// and a tray that shows later opens Off on the next rebuild.
TEST_F(SettingsFixture, StripChoicesThatCannotHelpHereAreShutWithAReason) {
    const auto note = [](std::string_view key) { return QString::fromStdString(UIText::text(key)); };
    settings.setSide(StripSide::right);
    ASSERT_TRUE(settings.showStrip());
    // Only the side in use, right at index 1, is open: the other side needs a notch and Off needs
    // a tray.
    EXPECT_EQ(model.stripEnabled(), QVariantList({false, true, false, false}));
    EXPECT_TRUE(model.stripNote().contains(note(UIText::Key::settingsStripNoNotch)));
    EXPECT_TRUE(model.stripNote().contains(note(UIText::Key::settingsStripNoTray)));

    // Calls the shut choices directly, as the model itself must refuse them and not rely on the
    // view to block the click.
    model.chooseStrip(3);
    model.chooseStrip(0);
    EXPECT_TRUE(settings.showStrip());
    EXPECT_EQ(settings.side(), StripSide::right);

    model.trayShown = [] { return true; };
    // Showing the page rebuilds the choices, which is how the newly set tray callback takes effect
    // without a refresh call.
    model.setShown(true);
    EXPECT_EQ(model.stripEnabled(), QVariantList({false, true, false, true}));
    EXPECT_EQ(model.stripNote(), note(UIText::Key::settingsStripNoNotch));
    model.chooseStrip(3);
    EXPECT_FALSE(settings.showStrip());
    // With the strip off, its kept side is the way back on.
    model.chooseStrip(1);
    EXPECT_TRUE(settings.showStrip());
}

TEST_F(SettingsFixture, TheEditionPageKeepsTheSectionForTheWayBackAndAStaleFlagIsIgnored) {
    // The flag is set while there is no extra page, so the model must offer two pages and fall
    // back to the first.
    state.setSettingsExtraSelected(true);
    model.refresh();
    EXPECT_EQ(model.pageTitles().size(), 2);
    EXPECT_EQ(model.currentPage(), 0);

    state.settingsExtra = SettingsExtraSection{"Updates", QUrl("qrc:/page.qml")};
    // The flag from above is still on, so the new page at index 2 is current even though the
    // section is set to display.
    state.setSettingsSection(SettingsSection::display);
    EXPECT_EQ(model.pageTitles().back(), "Updates");
    EXPECT_EQ(model.currentPage(), 2);

    // Going back to page 1 clears the flag and finds the section still on display; going from the
    // extra page to page 0 changes the section to game.
    model.selectPage(1);
    EXPECT_EQ(state.settingsSection(), SettingsSection::display);
    EXPECT_FALSE(state.settingsExtraSelected());
    model.selectPage(2);
    model.selectPage(0);
    EXPECT_EQ(state.settingsSection(), SettingsSection::game);
    EXPECT_EQ(model.currentPage(), 0);
}

// Where the edition's status-menu entry sends the player: its page when the
// edition has one, else the Settings tab as it was.
TEST_F(SettingsFixture, ShowingTheEditionPageSelectsItOnTheSettingsTab) {
    state.setTab(PanelTab::runes);
    // With no extra page the tab still changes, but the flag stays off, so no stale selection
    // waits for a page added later.
    state.showSettingsExtra();
    EXPECT_EQ(state.tab(), PanelTab::settings);
    EXPECT_FALSE(state.settingsExtraSelected());

    state.settingsExtra = SettingsExtraSection{"Updates", QUrl("qrc:/page.qml")};
    state.setTab(PanelTab::battle);
    state.showSettingsExtra();
    EXPECT_EQ(state.tab(), PanelTab::settings);
    EXPECT_TRUE(state.settingsExtraSelected());
    model.refresh();
    EXPECT_EQ(model.currentPage(), 2);
}

TEST_F(SettingsFixture, TheSkyLineIsRebuiltEachMinuteOnlyWhileShownWithTheSkyOn) {
    std::vector<SolarInstant> asked;
    model.skyStatus = [&](SolarInstant at) {
        // Puts the instant asked for into the text, so the label shows which moment the line was
        // last built for.
        asked.push_back(at);
        return std::optional(SkyStatus{"at " + std::to_string(static_cast<long long>(at)), SkyButton::update});
    };
    QSignalSpy changes(&model, &SettingsTabModel::changed);

    model.setShown(true);
    EXPECT_EQ(queue.activeTimers(), 0U);
    EXPECT_FALSE(model.skyHasStatus());

    // Turning the sky on while shown builds the line at once and starts a single timer.
    model.setSkyFollowsSun(true);
    EXPECT_EQ(queue.activeTimers(), 1U);
    EXPECT_EQ(model.skyText(), "at 1800000000");
    // After 59 seconds the line keeps its old instant; one more second completes the minute and
    // gives 1800000060.
    queue.advance(59);
    EXPECT_EQ(model.skyText(), "at 1800000000");
    queue.advance(1);
    EXPECT_EQ(model.skyText(), "at 1800000060");
    queue.advance(60);
    EXPECT_EQ(model.skyText(), "at 1800000120");

    // Checks the two conditions apart: first hidden with the sky on, then shown with it off.
    // Neither may leave a timer running.
    model.setShown(false);
    EXPECT_EQ(queue.activeTimers(), 0U);
    model.setShown(true);
    model.setSkyFollowsSun(false);
    EXPECT_EQ(queue.activeTimers(), 0U);
    EXPECT_FALSE(model.skyHasStatus());
    EXPECT_GE(changes.count(), 4);
}

TEST_F(SettingsFixture, TheSkyButtonUpdatesTheLocationOrOpensTheDesktopsSettingsWhereItCan) {
    int updates = 0;
    state.updateSkyLocation = [&] { ++updates; };
    settings.setSkyFollowsSun(true);
    const ZoneCoordinate berlin{52.5, 13.4, "Berlin", true};

    // A location known only from the time zone offers the button that asks for the real one, so
    // the action runs the update callback.
    state.setSkySource(SkyLocation::Source::zone(berlin));
    EXPECT_EQ(model.skyButton(), static_cast<int>(SkyButton::useLocation));
    model.skyAction();
    EXPECT_EQ(updates, 1);

    // After a refusal the same action opens the desktop's location settings instead.
    state.setSkySource(SkyLocation::Source::denied(berlin));
    EXPECT_TRUE(model.skyButtonShown());
    model.skyAction();
    EXPECT_EQ(desktop.calls, std::vector<std::string>{"location settings"});

    // Without a settings program the status line stands alone.
    desktop.hasLocationSettings = false;
    model.refresh();
    EXPECT_TRUE(model.skyHasStatus());
    EXPECT_FALSE(model.skyButtonShown());

    state.setSkySource(std::nullopt);
    EXPECT_FALSE(model.skyHasStatus());
}

TEST_F(SettingsFixture, FooterShowsTheVersionAndPausesAndQuits) {
    // Without a version callback the label falls back to plain dev.
    EXPECT_EQ(model.versionLabel(), "Version dev");
    model.appVersion = [] { return AppVersion{"0.1.0", "net.kestrovan.Kestrovan.dev"}; };
    model.refresh();
    EXPECT_EQ(model.versionLabel(), "Version 0.1.0 \u00B7 dev");

    std::vector<bool> paused;
    // The callback records the request without changing the state, so the test sets the paused
    // state itself. The second toggle then asks for the opposite, false.
    state.setPaused = [&](bool value) { paused.push_back(value); };
    model.togglePause();
    state.setIsPaused(true);
    EXPECT_TRUE(model.paused());
    model.togglePause();
    model.quit();
    EXPECT_EQ(paused, (std::vector<bool>{true, false}));
    EXPECT_EQ(desktop.calls, std::vector<std::string>{"quit"});
}

}  // namespace
}  // namespace kestrovan
