/*
 * Turns the login manager's sleep notices into wake calls. Whether it can work is settled at
 * construction, and start refuses when it cannot. A started source holds one observer id, which
 * both marks it as running and lets stop unregister; the destructor stops it too.
 */
#include "desktop/LoginManagerWakeSource.h"

#include "desktop/DBusLoginManager.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>

#include <utility>

namespace kestrovan {

// The check reads the member, already filled because it is declared before available_; the
// parameter has been moved from by then.
LoginManagerWakeSource::LoginManagerWakeSource(std::shared_ptr<LoginManager> loginManager, bool available)
    : loginManager_(std::move(loginManager)), available_(available && loginManager_ != nullptr) {}

std::unique_ptr<LoginManagerWakeSource> LoginManagerWakeSource::onSystemBus(
    std::shared_ptr<DBusLoginManager> loginManager) {
    bool available = false;
    if (loginManager && loginManager->listening()) {
        const QDBusConnection bus = QDBusConnection::systemBus();
        const QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
        available = names != nullptr && names->isServiceRegistered(QStringLiteral("org.freedesktop.login1")).value();
    }
    return std::make_unique<LoginManagerWakeSource>(std::move(loginManager), available);
}

LoginManagerWakeSource::~LoginManagerWakeSource() {
    stop();
}

bool LoginManagerWakeSource::start(std::function<void()> onWake) {
    // A second start without a stop returns false and keeps the first callback.
    if (!available_ || observer_) {
        return false;
    }
    observer_ = loginManager_->observeSleep([onWake = std::move(onWake)](bool goingToSleep) {
        if (!goingToSleep) {
            onWake();
        }
    });
    return true;
}

void LoginManagerWakeSource::stop() {
    if (observer_) {
        loginManager_->removeObserver(*observer_);
        observer_.reset();
    }
}

}  // namespace kestrovan
