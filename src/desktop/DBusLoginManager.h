#pragma once

// The login manager over D-Bus: systemd-logind's PrepareForSleep signal on
// org.freedesktop.login1.Manager, and Lock/Unlock on the caller's session
// (found with GetSessionByPID, else GetSession("auto")). Create it and use it
// on the main thread, with Qt's event loop running there; the signals are
// delivered on that thread. Without a bus, or without logind on it, it stays
// inert and says so once.

#include "desktop/LoginManager.h"

#include <QtDBus/QDBusConnection>

#include <memory>
#include <string>

namespace kestrovan {

class DBusLoginManager final : public LoginManager {
public:
    explicit DBusLoginManager(QDBusConnection bus);
    // Over the system bus.
    static std::shared_ptr<DBusLoginManager> onSystemBus();
    ~DBusLoginManager() override;

    // Listening for sleep (a bus was there to listen on).
    bool listening() const;
    // The session whose lock is watched, once found; empty before or without one.
    std::string sessionPath() const;

private:
    class Receiver;
    std::unique_ptr<Receiver> receiver_;
};

}  // namespace kestrovan
