#pragma once

// Notices that local time changed: the time zone, when the /etc/localtime
// link (or file) or the TZ variable names another zone than before, and the
// wall clock, when it is set. After a zone change the C library is told
// (tzset) before anyone hears of it. Observers run on Qt's main thread.

#include "platform/RealtimeClockWakeSource.h"
#include "platform/TaggedObservers.h"
#include "platform/TimeNotices.h"

#include <QtCore/QFileSystemWatcher>
#include <QtCore/QObject>

#include <filesystem>
#include <string>

namespace kestrovan {

class TimeZoneWatch final : public QObject, public TimeNotices {
public:
    // `localtime` is the file that names the system's zone.
    explicit TimeZoneWatch(std::filesystem::path localtime = "/etc/localtime");
    ~TimeZoneWatch() override;

    Token observeTimeZone(std::function<void()> changed) override;
    Token observeClock(std::function<void()> changed) override;
    void remove(Token token) override;

    // Looks at the zone's setting again; tells the zone's observers when it changed.
    void check();

private:
    enum class Kind { zone, clock };

    // What names the zone now: TZ, the link's target and the file's bytes.
    std::string setting() const;
    void watchFile();

    std::filesystem::path localtime_;
    std::string setting_;
    QFileSystemWatcher watcher_;
    RealtimeClockWakeSource clock_;
    TaggedObservers<Kind> observers_;
};

}  // namespace kestrovan
