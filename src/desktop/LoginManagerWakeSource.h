#pragma once

// The login manager's PrepareForSleep(false) as a wake source, the first one
// WakeEvents tries. Without a system bus, or without logind on it, it is not
// available and the kernel's wall-clock timer takes over. Start and stop it on
// the main thread, where the login manager delivers its signals.

#include "desktop/LoginManager.h"
#include "platform/WakeSource.h"

#include <memory>
#include <optional>

namespace kestrovan {

class DBusLoginManager;

class LoginManagerWakeSource final : public WakeSource {
public:
    // `available`: the manager hears the login manager's signals.
    LoginManagerWakeSource(std::shared_ptr<LoginManager> loginManager, bool available);
    // Over the system bus: available when the manager listens there and
    // logind is on the bus.
    static std::unique_ptr<LoginManagerWakeSource> onSystemBus(std::shared_ptr<DBusLoginManager> loginManager);
    ~LoginManagerWakeSource() override;

    bool start(std::function<void()> onWake) override;
    void stop() override;
    bool polls() const override { return false; }
    std::string name() const override { return "the login manager's sleep signal"; }

private:
    std::shared_ptr<LoginManager> loginManager_;
    bool available_;
    std::optional<LoginManager::ObserverID> observer_;
};

}  // namespace kestrovan
