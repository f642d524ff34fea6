/*
 * Tests the sources that read the desktop's surroundings: screens, windows, time zone and the
 * reduced-motion setting. Where a source has nothing to talk to, the tests capture stderr, count
 * its lines and check that it falls back to a quiet default. The time zone test swaps a symbolic
 * link in a temporary folder, and the portal test puts a fake settings portal on a private bus.
 * Changes arrive through the Qt event loop, so the tests run events until a condition holds, or
 * for a fixed while to show that nothing more comes.
 */
#include "desktop/PortalReduceMotion.h"
#include "desktop/QtScreenSource.h"
#include "desktop/TimeZoneWatch.h"
#include "desktop/X11DesktopNotices.h"
#include "desktop/X11WindowSource.h"

#include "PrivateBus.h"
#include "QtTestSupport.h"
#include "support/TempFolder.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>
#include <QtDBus/QDBusVirtualObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kestrovan {
namespace {

// Counts newline characters, so text after the last newline is not counted: "a\nb" gives 1.
std::size_t lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(DesktopSources, WithoutAGraphicalSessionEachSourceSaysSoOnceAndStaysInert) {
    testing::qtApplication();  // a QCoreApplication: no screens, no X display
    ::testing::internal::CaptureStderr();
    QtScreenSource screens;
    X11WindowSource windows;
    X11DesktopNotices notices;
    int told = 0;
    notices.observeScreens([&] { ++told; });
    notices.observeWindows([&] { ++told; });
    // Asked twice on purpose: a message repeated per query would push the count below past 3.
    EXPECT_FALSE(screens.targetScreen());
    EXPECT_FALSE(screens.targetScreen());
    EXPECT_EQ(windows.windows(), WindowListing{});
    // Capture is still open while events run, so a late message would be counted too, and a late
    // notice would raise told.
    testing::runEventsUntil([] { return false; }, 50);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(log), 3u) << log;
    EXPECT_EQ(told, 0);
}

// Gives each test its own folder with two zone files and a link that starts at Lisbon. The folder
// must be declared before the link, whose initial value is built from the folder's path.
struct ZoneFiles : ::testing::Test {
    testing::TempFolder folder;
    std::filesystem::path link = folder.path() / "localtime";

    void SetUp() override {
        testing::qtApplication();
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the link points to it. The two files differ in content as well as in name.
        std::ofstream(folder.path() / "Lisbon") << "TZif lisbon";
        std::ofstream(folder.path() / "Tokyo") << "TZif tokyo";
        std::filesystem::create_symlink(folder.path() / "Lisbon", link);
    }
    // Replaces the link the way a system tool does: a new link renamed over the old.
    void pointAt(const std::string& zone) {
        // The rename replaces the link in one step, so the link's path is never missing. It also
        // uses up the temporary name, which lets the next call create it again; create_symlink
        // would throw if it still existed.
        const auto fresh = folder.path() / "localtime.new";
        std::filesystem::create_symlink(folder.path() / zone, fresh);
        std::filesystem::rename(fresh, link);
    }
};

TEST_F(ZoneFiles, AnotherZoneIsToldOnceAndTheSameZoneNotAtAll) {
    TimeZoneWatch watch(link);
    int changes = 0;
    int clockChanges = 0;
    watch.observeTimeZone([&] { ++changes; });
    watch.observeClock([&] { ++clockChanges; });

    pointAt("Tokyo");
    ASSERT_TRUE(testing::runEventsUntil([&] { return changes == 1; }));
    // Keeps the loop running after the first notice, so that a second one for the same replacement
    // would show in the count.
    testing::runEventsUntil([] { return false; }, 200);
    EXPECT_EQ(changes, 1) << "one change, however many file notices it made";

    // Re-pointing at the same zone, or looking again, changes nothing.
    pointAt("Tokyo");
    testing::runEventsUntil([] { return false; }, 200);
    watch.check();
    EXPECT_EQ(changes, 1);

    // The link is watched again after it was replaced.
    pointAt("Lisbon");
    ASSERT_TRUE(testing::runEventsUntil([&] { return changes == 2; }));

    // TZ names the zone as well.
    const char* before = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer getenv returned. Afterwards the
    // pointer is only compared with null, to tell an unset TZ from an empty one.
    const std::string saved = before != nullptr ? before : "";
    ::setenv("TZ", "Asia/Tokyo", 1);
    // Changing the environment raises no file notice, so the watch has to be told to look. The
    // count goes to 3 here, and to 4 when the old value is put back and the link's Lisbon counts
    // again.
    watch.check();
    EXPECT_EQ(changes, 3);
    if (before != nullptr) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    watch.check();
    EXPECT_EQ(changes, 4);
    // Zone changes must not be reported as changes of the clock.
    EXPECT_EQ(clockChanges, 0);
}

// Answers the settings portal's Read for the animation switch.
class FakePortal final : public QDBusVirtualObject {
public:
    bool enableAnimations = false;
    QString introspect(const QString&) const override { return {}; }
    // Returning false leaves a message to QtDBus as unhandled. A Read is handled here whatever it
    // asks for, so the NotFound error also returns true.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QStringLiteral("Read")) {
            return false;
        }
        const auto arguments = message.arguments();
        if (arguments.size() == 2 && arguments[0] == QStringLiteral("org.gnome.desktop.interface") &&
            arguments[1] == QStringLiteral("enable-animations")) {
            // The portal nests the value in a second variant.
            const QDBusVariant inner{QVariant(enableAnimations)};
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(inner)))));
        } else {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), {}));
        }
        return true;
    }
};

TEST(PortalReduceMotion, FollowsTheDesktopsAnimationSwitch) {
    testing::qtApplication();
    const auto program = testing::findProgram("dbus-daemon");
    if (!program) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    testing::PrivateBus bus(*program);
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection portal = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-portal"));
    FakePortal fake;
    ASSERT_TRUE(portal.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    ASSERT_TRUE(portal.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &fake));
    {
        // The inner block ends the source before its connection is closed by name further down.
        QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("reduce-motion"));
        PortalReduceMotion source(client);
        std::vector<bool> told;
        // The handler is set before any events are run, so the portal's first answer is recorded
        // too: animations off gives reduce true.
        source.onChange = [&](bool reduce) { told.push_back(reduce); };
        ASSERT_TRUE(testing::runEventsUntil([&] { return source.reduceMotion(); })) << "animations are off";
        // The bus has taken the match rule: it handles a connection's
        // messages in order, and has answered a call made after it.
        ASSERT_TRUE(client.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")).value());

        const auto changed = [&](const QString& group, const QString& key, bool value) {
            QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                             QStringLiteral("org.freedesktop.portal.Settings"),
                                                             QStringLiteral("SettingChanged"));
            // The signal carries its value in a single variant, whereas the reply to Read has two,
            // so the source has to cope with both depths.
            signal << group << key << QVariant::fromValue(QDBusVariant(QVariant(value)));
            portal.send(signal);
        };
        // Another key of the same group goes first. Both signals leave on one connection and keep
        // their order, so this one has been delivered by the time the switch takes effect.
        changed(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("cursor-blink"), true);
        changed(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), true);
        ASSERT_TRUE(testing::runEventsUntil([&] { return !source.reduceMotion(); }));
        EXPECT_EQ(told, (std::vector<bool>{true, false}));
    }
    // The fake is a local object, so the connection must let go of it before the function returns.
    // Named connections are held by QtDBus until they are disconnected by name.
    portal.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("reduce-motion"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
}

TEST(PortalReduceMotion, WithoutABusTheEnvironmentDecides) {
    testing::qtApplication();
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/kestrovan-bus"), QStringLiteral("none"));
    // Just the exact text 1 turns reduced motion on; 0 and yes both leave it off. A new source is
    // built for each value, after the variable is set, and no events need to run before it
    // answers.
    for (const char* value : {"1", "0", "yes"}) {
        SCOPED_TRACE(value);
        ::setenv("KESTROVAN_REDUCE_MOTION", value, 1);
        ::testing::internal::CaptureStderr();
        PortalReduceMotion source(none);
        EXPECT_EQ(lines(::testing::internal::GetCapturedStderr()), 1u);
        EXPECT_EQ(source.reduceMotion(), std::string(value) == "1");
    }
    ::unsetenv("KESTROVAN_REDUCE_MOTION");
    EXPECT_FALSE(PortalReduceMotion(none).reduceMotion());
}

}  // namespace
}  // namespace kestrovan
