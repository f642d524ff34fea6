/*
 * Loads the edition's real windows and settings page in the headless application, sends them key
 * and mouse events, and reads back sizes, colours and texts. The page tests put a model over a
 * fake updater and publish the page from it, so a click travels from the page through the model to
 * the updater and its effect can be seen at both ends. One test runs the live launch gate with
 * stored values kept in memory. Showing and deleting windows takes events, so the tests wait with
 * runEventsUntil before they look.
 */
#include "EditionQt.h"
#include "base/JsonCodec.h"
#include "direct/DirectText.h"
#include "direct/EditionInfo.h"
#include "direct/EditionViews.h"
#include "direct/LaunchGate.h"
#include "direct/WhatsNewWindow.h"
#include "panel/PanelStyle.h"
#include "panel/PixelText.h"
#include "platform/MemoryUserDefaults.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

#include <filesystem>

namespace kestrovan {
namespace {

using testing::runEventsUntil;

// Where the grabs go for a person to look at.
std::string grabPath(const std::string& name) {
    return (std::filesystem::path(::testing::TempDir()) / name).string();
}

// A heading and a paragraph, then `items` list entries. Only the number of entries varies, so it
// alone decides whether the notes fit the window.
std::vector<ReleaseNotes::Block> notes(int items) {
    std::string text = "# Better battles\nThe strip now shows `rest` time.\n";
    for (int i = 0; i < items; ++i) {
        text += "- Item " + std::to_string(i + 1) + " with a <b>tag</b> kept as text\n";
    }
    return ReleaseNotes::blocks(text);
}

TEST(WhatsNewWindow, FitsShortNotesAndScrollsLongOnes) {
    testing::guiApplication();
    for (const auto& [items, scrolls] : {std::pair{3, false}, std::pair{40, true}}) {
        WhatsNewWindow window("0.2.0", notes(items));
        // The qualified name is needed: WhatsNewWindow has a show() of its own, taking a version
        // and notes, which hides the inherited one.
        window.QQuickView::show();
        ASSERT_TRUE(runEventsUntil([&] { return window.isExposed(); }));
        EXPECT_EQ(window.width(), 460);
        EXPECT_EQ(window.scrolls(), scrolls);
        if (scrolls) {
            // 380 is the greatest height. Forty items reach it and scroll; three stay below it and
            // the window takes their height.
            EXPECT_EQ(window.height(), 380);
        } else {
            EXPECT_LT(window.height(), 380);
            // Rounded up, since a height cut to the whole pixel below could clip the last row.
            EXPECT_EQ(window.height(), static_cast<int>(std::ceil(window.rootObject()->implicitHeight())));
        }
        const QImage image = window.grabWindow();
        ASSERT_FALSE(image.isNull());
        image.save(QString::fromStdString(grabPath(scrolls ? "whats-new-long.png" : "whats-new-short.png")));
    }
}

TEST(WhatsNewWindow, AtMostOneAndKeysCloseIt) {
    testing::guiApplication();
    WhatsNewWindow::show("0.2.0", notes(1));
    // A QPointer turns null when its object is deleted, which is how the test sees a window go.
    QPointer<WhatsNewWindow> first = WhatsNewWindow::current();
    WhatsNewWindow::show("0.2.0", notes(2));
    QPointer<WhatsNewWindow> second = WhatsNewWindow::current();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    // The replaced window may outlive the call that replaced it, so its deletion is awaited with
    // events running.
    ASSERT_TRUE(runEventsUntil([&] { return first.isNull(); })) << "the first window is gone";

    for (const int key : {Qt::Key_Escape, Qt::Key_Return}) {
        WhatsNewWindow::show("0.2.0", notes(1));
        QPointer<WhatsNewWindow> shown = WhatsNewWindow::current();
        ASSERT_TRUE(shown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers at once, so the result can be checked on the next line without
        // waiting.
        QCoreApplication::sendEvent(shown, &press);
        // The window stops being the current one at once, while the object itself may last until
        // the events below have run.
        EXPECT_EQ(WhatsNewWindow::current(), nullptr);
        if (shown) {
            shown->dismiss();  // a second close is harmless
        }
        ASSERT_TRUE(runEventsUntil([&] { return shown.isNull(); }));
    }
}

class RefusingUpdater final : public AppUpdater {
public:
    void start() override {}
    bool automaticallyChecksForUpdates() const override { return flag; }
    // While `refuses` is set, the flag ends up false whatever is asked. The test below asks for
    // true when the flag is already false, so there it looks like an updater that kept its value.
    void setAutomaticallyChecksForUpdates(bool on) override { flag = on && !refuses; }
    void checkForUpdates() override { ++checks; }
    std::optional<std::string> startError() const override { return error; }
    bool flag = true;
    std::optional<std::string> error;
    bool refuses = false;
    int checks = 0;
};

// Clicks the middle of `item` in `window`.
void click(QQuickWindow& window, QQuickItem* item) {
    // Events sent to the window need its coordinates, while the item knows its middle only in its
    // own.
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The buttons argument is the state after the event: the left button is held on a press
        // and nothing is held on a release.
        QMouseEvent event(type, at, at, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    }
}

TEST(EditionSettings, TheSwitchFollowsTheUpdaterAndTheButtonChecks) {
    testing::guiApplication();
    auto updater = std::make_shared<RefusingUpdater>();
    auto model = std::make_shared<UpdatesSettingsModel>(
        updater, Json{{"CFBundleShortVersionString", "0.1.0"}, {"CFBundleVersion", "1"}});
    // Set after the model was made, so the page must show what the updater says now and not what
    // it said at the start.
    updater->error = "This build was made without an update feed address, so it cannot check for updates.";
    int closedPanel = 0;
    // Counts the calls of the hook that runs ahead of a check.
    model->beforeCheck = [&] { ++closedPanel; };
    const QUrl source = publishEditionPage(AppSettingsView{model, "https://kestrovan.net/feedback?os=6.1"});
    QQuickView view;
    // Has to come before setSource, which resolves the page's imports as it loads.
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setColor(QColor(18, 18, 42));
    view.setSource(source);
    ASSERT_NE(view.rootObject(), nullptr);
    view.resize(static_cast<int>(view.rootObject()->width()), static_cast<int>(view.rootObject()->height()));
    view.show();
    ASSERT_TRUE(runEventsUntil([&] { return view.isExposed(); }));
    view.grabWindow().save(QString::fromStdString(grabPath("edition-settings.png")));

    auto* toggle = view.rootObject()->findChild<QQuickItem*>("automaticChecksToggle");
    auto* checkNow = view.rootObject()->findChild<QQuickItem*>("checkNowButton");
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(checkNow, nullptr);
    auto* problem = view.rootObject()->findChild<QQuickItem*>("updaterProblem");
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(problem->isVisible()) << "a failed start is said on the page";
    EXPECT_EQ(problem->property("text").toString().toStdString(), *updater->error);
    // Reads the colour anew at each call, so the same helper serves before and after a click.
    const auto shown = [&] { return toggle->property("color").value<QColor>(); };
    EXPECT_EQ(shown(), QColor(41, 227, 255)) << "on, as the updater holds";

    click(view, toggle);
    EXPECT_FALSE(model->automaticChecks());
    EXPECT_EQ(shown(), QColor(31, 31, 74));

    updater->refuses = true;
    // The click asks for on, but the updater stays off. The switch must keep its off colour,
    // showing the updater's state and not the click.
    click(view, toggle);
    EXPECT_FALSE(model->automaticChecks()) << "the updater kept its flag";
    EXPECT_EQ(shown(), QColor(31, 31, 74));

    click(view, checkNow);
    EXPECT_EQ(closedPanel, 1);
    // The updater still holds a start error here, and the page's button passes the check on all
    // the same.
    EXPECT_EQ(updater->checks, 1);
}

// The page's captions and button labels ("Help", "Check now", "Send
// feedback") are the panel's pixel text: on the face's grid at the panel's
// scale, growing with it; the page loads without a warning (the guard of
// this program fails the test on one).
TEST(EditionSettings, ThePagesLabelsAreThePanelsPixelText) {
    testing::guiApplication();
    auto model = std::make_shared<UpdatesSettingsModel>(
        std::make_shared<RefusingUpdater>(), Json{{"CFBundleShortVersionString", "0.1.0"}, {"CFBundleVersion", "1"}});
    const QUrl source = publishEditionPage(AppSettingsView{model, "https://kestrovan.net/feedback"});
    // The size is 8 pixels times the scale: 1.5 gives 12 and 2 gives 16.
    for (const auto& [scale, pixels] : {std::pair{1.0, 8}, {1.5, 12}, {2.0, 16}}) {
        // Set before the view exists, so the page is loaded at this scale.
        PanelStyle::setDeviceScale(scale);
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setSource(source);
        ASSERT_NE(view.rootObject(), nullptr) << scale;
        QStringList labels;
        for (auto* text : view.rootObject()->findChildren<PixelText*>()) {
            labels.push_back(text->text());
            EXPECT_EQ(text->pixelSize(), pixels) << text->text().toStdString() << " at " << scale;
        }
        const auto texts = [](DirectText::Key key) { return QString::fromStdString(DirectText::text(key)); };
        // Looking for the three labels by their catalog texts also proves that the loop above had
        // something to measure; with no PixelText found it would pass without a check.
        for (const auto key : {DirectText::Key::settingsHelp, DirectText::Key::settingsCheckNow,
                               DirectText::Key::settingsSendFeedback}) {
            EXPECT_TRUE(labels.contains(texts(key))) << texts(key).toStdString() << " at " << scale;
        }
    }
    // The scale is shared by the whole process, so later tests need it back at 1.
    PanelStyle::setDeviceScale(1);
}

TEST(LaunchGate, TheLiveGateRunsAndSaysWhatTheBuildLacks) {
    // With a feed given, the start error expected below would not come, so the test has no meaning
    // there.
    if (!EditionInfo::buildSettings().feed.empty()) {
        GTEST_SKIP() << "this build was given an update feed";
    }
    testing::guiApplication();
    // Kept in memory, so the run starts with no stored build and leaves none behind.
    auto defaults = std::make_shared<MemoryUserDefaults>();
    int stops = 0;
    LaunchGate gate = LaunchGate::live(defaults, [] { return std::filesystem::path(::testing::TempDir()); });
    std::optional<EditionAdditions> additions = gate.prepare();
    ASSERT_TRUE(additions);
    EXPECT_EQ(additions->menuItems.size(), 1U);
    const std::optional<SettingsExtraSection> section = additions->settingsPage;
    gate.start({.stop = [&stops] { ++stops; }, .closePanel = [] {}, .openSettingsPage = [] {}});
    // get_if gives null for any other state, so this also checks that the gate is running.
    const auto* running = std::get_if<LaunchGate::Running>(&gate.state());
    ASSERT_NE(running, nullptr);
    const auto error = running->updater->startError();
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("without an update feed address"), std::string::npos) << *error;
    // What's New met its first launch: the build is stored, nothing shown.
    EXPECT_EQ(defaults->integer(WhatsNew::lastBuildKey), 1);
    EXPECT_EQ(WhatsNewWindow::current(), nullptr);
    ASSERT_TRUE(section);
    // The section's content is a local address, so the page must really be there as a file.
    EXPECT_TRUE(QFileInfo::exists(section->content.toLocalFile()));
    gate.stop();
    EXPECT_EQ(stops, 1);
}

TEST(EditionViews, NotesNeverCarryMarkup) {
    // Angle brackets are escaped inside the backticks as well as outside. The font element made
    // from the backtick pair is the only markup in the result.
    EXPECT_EQ(styledLine("a <b>x</b> `c<d>`").toStdString(),
              "a &lt;b&gt;x&lt;/b&gt; <font face=\"monospace\" color=\"#29e3ff\">c&lt;d&gt;</font>");
}

}  // namespace
}  // namespace kestrovan
