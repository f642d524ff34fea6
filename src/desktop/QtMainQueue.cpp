/*
 * Runs posted work and repeating timers on the application's event loop. Timers are children of
 * the application, and the returned handle only points at one.
 */
#include "desktop/QtMainQueue.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <cmath>
#include <utility>

namespace kestrovan {

namespace {

// The QTimer belongs to the application object, so letting go of the handle
// does not stop it; invalidate does.
class QtRepeatingTimer final : public RepeatingTimer {
public:
    explicit QtRepeatingTimer(QTimer* timer) : timer_(timer) {}
    void invalidate() override {
        // The pointer clears itself if the application deletes the timer first, and a repeated
        // invalidate does nothing.
        if (timer_) {
            timer_->stop();
            timer_->deleteLater();
            timer_ = nullptr;
        }
    }

private:
    QPointer<QTimer> timer_;
};

}  // namespace

void QtMainQueue::post(std::function<void()> work) {
    // Queued even when called from the main thread, so the work never runs inside post.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

std::shared_ptr<RepeatingTimer> QtMainQueue::startRepeatingTimer(double interval, double tolerance,
                                                                 std::function<void()> fire) {
    auto* timer = new QTimer(QCoreApplication::instance());
    // Seconds become whole milliseconds, at least 1: 0.25 gives 250, and 0 gives 1 rather than a
    // timer firing on every loop pass.
    timer->setInterval(static_cast<int>(std::lround(std::max(interval, 0.001) * 1000)));
    timer->setTimerType(tolerance >= 0.05 * interval ? Qt::CoarseTimer : Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, std::move(fire));
    timer->start();
    return std::make_shared<QtRepeatingTimer>(timer);
}

}  // namespace kestrovan
