/*
 * Notices when the time zone setting changes or the wall clock is set, and tells the observers of
 * each kind. File and folder events lead to check, which compares a fresh snapshot of the setting
 * with the stored one and notifies only on a difference. Clock events arrive on another thread and
 * are queued to the main one, where check runs first.
 */
#include "desktop/TimeZoneWatch.h"

#include "desktop/Notice.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kestrovan {

namespace {

// A zone file is a few kilobytes; more than this is not one.
constexpr std::streamsize maxZoneFileBytes = 1 << 20;

}  // namespace

// The snapshot reads localtime_, so that member must be initialised before setting_.
TimeZoneWatch::TimeZoneWatch(std::filesystem::path localtime) : localtime_(std::move(localtime)), setting_(setting()) {
    // The link is usually replaced rather than changed: watch its folder too.
    const QString folder = QString::fromStdString(localtime_.parent_path().string());
    if (!watcher_.addPath(folder)) {
        desktopNotice("cannot watch " + localtime_.parent_path().string() + ": time-zone changes go unnoticed");
    }
    watchFile();
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { check(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { check(); });

    // The queued call may run after this object is gone; the pointer is then null and nothing
    // happens.
    QPointer<TimeZoneWatch> self(this);
    const bool clockWatched = clock_.start([self] {
        // On the clock's own thread: hand over to the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self) {
                    // The zone is brought up to date first, so clock observers already compute
                    // with the new one.
                    self->check();
                    self->observers_.notify(Kind::clock);
                }
            },
            Qt::QueuedConnection);
    });
    if (!clockWatched) {
        desktopNotice("cannot watch the wall clock: setting the clock goes unnoticed until the next minute");
    }
}

TimeZoneWatch::~TimeZoneWatch() {
    clock_.stop();
}

TimeNotices::Token TimeZoneWatch::observeTimeZone(std::function<void()> changed) {
    return observers_.add(Kind::zone, std::move(changed));
}

TimeNotices::Token TimeZoneWatch::observeClock(std::function<void()> changed) {
    return observers_.add(Kind::clock, std::move(changed));
}

void TimeZoneWatch::remove(Token token) {
    observers_.remove(token);
}

// Joins TZ, the link's target and the file's bytes, so a change in one of them shows. An unset TZ,
// a path that is no link or an unreadable file adds empty text instead of failing.
std::string TimeZoneWatch::setting() const {
    std::string found = "TZ=";
    if (const char* tz = std::getenv("TZ")) {
        found += tz;
    }
    std::error_code error;
    found += "\nlink=" + std::filesystem::read_symlink(localtime_, error).string() + "\n";
    std::ifstream file(localtime_, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(maxZoneFileBytes), '\0');
    file.read(bytes.data(), maxZoneFileBytes);
    // Cut to what was really read; otherwise the padding would stay in the snapshot.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    return found + bytes;
}

void TimeZoneWatch::watchFile() {
    const QString path = QString::fromStdString(localtime_.string());
    if (!watcher_.files().contains(path) && std::filesystem::exists(localtime_)) {
        watcher_.addPath(path);
    }
}

void TimeZoneWatch::check() {
    // A replaced file drops out of the watch; take the new one up.
    watchFile();
    std::string now = setting();
    if (now == setting_) {
        return;
    }
    // Stored before notifying, so the folder and file events of one replacement notify once. tzset
    // also comes first, so observers get local times in the new zone.
    setting_ = std::move(now);
    ::tzset();
    observers_.notify(Kind::zone);
}

}  // namespace kestrovan
