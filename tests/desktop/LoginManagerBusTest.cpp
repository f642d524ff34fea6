/*
 * Runs the real D-Bus login manager client against a fake one on a private bus, so that signals
 * travel the whole way to an Activity through the Qt main queue. The fake answers the session
 * look-up, then the test sends sleep and lock signals one at a time and waits for each resulting
 * state. Both ends live on the main thread, so running events serves the fake as well as the
 * client. A second test gives the client a dead connection and expects one message and no session.
 */
#include "desktop/DBusLoginManager.h"
#include "desktop/DesktopActivityNotifications.h"
#include "desktop/QtMainQueue.h"
#include "focus/Activity.h"
#include "focus/ActivityObservers.h"

#include "PrivateBus.h"
#include "QtTestSupport.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusVirtualObject>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace kestrovan {
namespace {

const QString loginService = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_37");

// Answers the session look-up the way logind does for a process in session 37.
class FakeLoginManager final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Answers the look-up with the same session whatever process id is asked for; other calls are
    // left to QtDBus as unhandled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == QStringLiteral("GetSessionByPID")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(sessionPath))));
            return true;
        }
        return false;
    }
};

TEST(LoginManagerBusTest, SleepAndLockSignalsReachTheActivityOnTheMainThread) {
    testing::qtApplication();
    const auto program = testing::findProgram("dbus-daemon");
    if (!program) {
        GTEST_SKIP() << "dbus-daemon is not installed: the login manager's signals were not tried";
    }
    testing::PrivateBus bus(*program);
    ASSERT_FALSE(bus.address().isEmpty());

    QDBusConnection fake = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-logind"));
    ASSERT_TRUE(fake.isConnected());
    FakeLoginManager fakeManager;
    ASSERT_TRUE(fake.registerService(loginService));
    // The name and the object are in place before the client connects, so its first look-up
    // already finds someone to answer.
    ASSERT_TRUE(fake.registerVirtualObject(managerPath, &fakeManager));

    {
        QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("kestrovan"));
        auto loginManager = std::make_shared<DBusLoginManager>(client);
        EXPECT_TRUE(loginManager->listening());
        // The session path is filled in by a reply that arrives while events run, unlike
        // listening, which is already true after construction.
        ASSERT_TRUE(testing::runEventsUntil([&] { return !loginManager->sessionPath().empty(); }));
        EXPECT_EQ(loginManager->sessionPath(), sessionPath.toStdString());

        auto queue = std::make_shared<QtMainQueue>();
        auto activity = std::make_shared<Activity>(queue, std::make_unique<ManualIdleSource>(0));
        const auto mainThread = std::this_thread::get_id();
        std::vector<ActivityState> seen;
        bool allOnMainThread = true;
        activity->onChange = [&](const ActivityState& state) {
            seen.push_back(state);
            // One call on another thread makes this false for good, so a single check at the end
            // covers the whole run.
            allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread;
        };
        // There is no screen watch here, so the rest states come from sleep and lock signals.
        auto center = std::make_shared<DesktopActivityNotifications>(loginManager, nullptr);
        ActivityObservers observers(activity, center);
        observers.start();
        // The bus has taken the match rules: it handles a connection's
        // messages in order, and has answered a call made after them.
        ASSERT_TRUE(client.interface()->isServiceRegistered(loginService).value());

        // PrepareForSleep carries a bool, true before sleep and false after waking, while Lock and
        // Unlock carry nothing. With nullopt the signal is sent without arguments.
        const auto sendSignal = [&fake](const QString& path, const QString& interface, const QString& name,
                                        std::optional<bool> argument) {
            QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
            if (argument) {
                signal << *argument;
            }
            fake.send(signal);
        };
        const auto manager = QStringLiteral("org.freedesktop.login1.Manager");
        const auto session = QStringLiteral("org.freedesktop.login1.Session");
        // Rest and focus alternate, so each step has to cause exactly one new state. Two steps
        // with the same outcome could not be told apart by counting changes.
        const std::vector<std::pair<std::function<void()>, ActivityState>> steps = {
            {[&] { sendSignal(managerPath, manager, "PrepareForSleep", true); },
             ActivityState::rest(RestReason::systemAsleep)},
            {[&] { sendSignal(managerPath, manager, "PrepareForSleep", false); }, ActivityState::focus()},
            {[&] { sendSignal(sessionPath, session, "Lock", std::nullopt); }, ActivityState::rest(RestReason::locked)},
            {[&] { sendSignal(sessionPath, session, "Unlock", std::nullopt); }, ActivityState::focus()},
        };
        for (std::size_t i = 0; i < steps.size(); ++i) {
            steps[i].first();
            // Waiting for the count before sending the next signal ties each state to its step:
            // step 0 waits for 1 entry, step 3 for 4.
            ASSERT_TRUE(testing::runEventsUntil([&] { return seen.size() == i + 1; })) << "step " << i;
            EXPECT_EQ(seen.back(), steps[i].second) << "step " << i;
        }
        // Another session's lock is not ours: the sleep sent after it is the
        // next change heard (the signals come in the order sent).
        sendSignal(QStringLiteral("/org/freedesktop/login1/session/_2"), session, "Lock", std::nullopt);
        sendSignal(managerPath, manager, "PrepareForSleep", true);
        // Had the other session's lock been taken as ours, the fifth state would be a lock, and
        // the size or the last state below would not match.
        ASSERT_TRUE(testing::runEventsUntil([&] { return seen.size() > steps.size(); }));
        EXPECT_EQ(seen.size(), steps.size() + 1);
        EXPECT_EQ(seen.back(), ActivityState::rest(RestReason::systemAsleep));
        EXPECT_TRUE(allOnMainThread);
    }
    // The fake manager is destroyed before the connection handle declared above it, so it is
    // unregistered first. The block above has already ended the client side.
    fake.unregisterObject(managerPath);
    QDBusConnection::disconnectFromBus(QStringLiteral("kestrovan"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
}

TEST(LoginManagerBusTest, WithoutABusTheLoginManagerIsInertAndSaysSoOnce) {
    testing::qtApplication();
    ::testing::internal::CaptureStderr();
    QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/kestrovan-bus"), QStringLiteral("none"));
    auto loginManager = std::make_shared<DBusLoginManager>(none);
    // Events run while stderr is still captured, so a message that came late or twice would break
    // the exact comparison below.
    testing::runEventsUntil([] { return false; }, 100);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loginManager->listening());
    EXPECT_TRUE(loginManager->sessionPath().empty());
    EXPECT_EQ(said, "kestrovan: no D-Bus system bus: sleep and screen locks go unnoticed\n");
    // Connection names are shared by the whole process, so the name is given back for later use.
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

}  // namespace
}  // namespace kestrovan
