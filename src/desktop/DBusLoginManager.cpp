/*
 * Connects the login manager's D-Bus signals to the observers kept by the base class. Construction
 * subscribes to the sleep signal and sends an asynchronous query for the session; once its path
 * arrives, the lock signals are subscribed too. Sleep can therefore be reported before locks are,
 * and either can work without the other.
 */
#include "desktop/DBusLoginManager.h"

#include "desktop/Notice.h"

#include <QtCore/QObject>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

#include <unistd.h>

namespace kestrovan {

namespace {

const QString service = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");

}  // namespace

// A separate QObject, because D-Bus signals are connected to slots by name. The owner holds it in
// a member, which is destroyed before the LoginManager base, so no slot runs on an owner whose
// observers are gone.
class DBusLoginManager::Receiver : public QObject {
    Q_OBJECT

public:
    Receiver(DBusLoginManager& owner, QDBusConnection bus) : owner_(owner), bus_(std::move(bus)) {
        // Without a bus nothing is subscribed or asked, so listening() stays false and the session
        // path empty.
        if (!bus_.isConnected()) {
            desktopNotice("no D-Bus system bus: sleep and screen locks go unnoticed");
            return;
        }
        listening_ = bus_.connect(service, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                                  SLOT(prepareForSleep(bool)));
        // The method takes an unsigned 32-bit process ID, and D-Bus matches argument types
        // exactly, hence the cast from the signed pid_t.
        findSession(QStringLiteral("GetSessionByPID"), {QVariant::fromValue(static_cast<uint>(::getpid()))}, true);
    }

    bool listening() const { return listening_; }
    const QString& sessionPath() const { return sessionPath_; }

public Q_SLOTS:
    void prepareForSleep(bool goingToSleep) { owner_.deliverSleep(goingToSleep); }
    void lock() { owner_.deliverLock(true); }
    void unlock() { owner_.deliverLock(false); }

private:
    // Asks the manager for our session without blocking the main thread.
    void findSession(const QString& method, const QList<QVariant>& arguments, bool fallBack) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, managerPath, managerInterface, method);
        call.setArguments(arguments);
        // The watcher is a child of the receiver, so destroying the receiver drops a query still
        // under way and its handler never runs.
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, fallBack](QDBusPendingCallWatcher* done) {
            // The watcher is still emitting its signal here, so it is deleted later, from the
            // event loop.
            done->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> reply = *done;
            if (reply.isError()) {
                // The first query passes true and the second false, so there are at most two tries
                // before the notice.
                if (fallBack) {
                    findSession(QStringLiteral("GetSession"), {QStringLiteral("auto")}, false);
                } else {
                    desktopNotice("no login session found: screen locks go unnoticed");
                }
                return;
            }
            watchSession(reply.value().path());
        });
    }

    void watchSession(const QString& path) {
        const bool locks = bus_.connect(service, path, sessionInterface, QStringLiteral("Lock"), this, SLOT(lock()));
        const bool unlocks =
            bus_.connect(service, path, sessionInterface, QStringLiteral("Unlock"), this, SLOT(unlock()));
        // The path is published only when both signals are subscribed, so a non-empty path means
        // that lock and unlock are both watched.
        if (locks && unlocks) {
            sessionPath_ = path;
        } else {
            desktopNotice("cannot watch the login session: screen locks go unnoticed");
        }
    }

    DBusLoginManager& owner_;
    QDBusConnection bus_;
    bool listening_ = false;
    QString sessionPath_;
};

DBusLoginManager::DBusLoginManager(QDBusConnection bus)
    : receiver_(std::make_unique<Receiver>(*this, std::move(bus))) {}

std::shared_ptr<DBusLoginManager> DBusLoginManager::onSystemBus() {
    return std::make_shared<DBusLoginManager>(QDBusConnection::systemBus());
}

// Defined here because the unique_ptr needs the complete Receiver type to delete it.
DBusLoginManager::~DBusLoginManager() = default;

bool DBusLoginManager::listening() const {
    return receiver_->listening();
}

std::string DBusLoginManager::sessionPath() const {
    return receiver_->sessionPath().toStdString();
}

}  // namespace kestrovan

#include "DBusLoginManager.moc"
