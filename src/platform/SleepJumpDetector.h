#pragma once

// Notices that the computer slept: the time asleep is counted by the boot-time
// clock but not by the monotonic clock, so the gap between them grows by the
// length of the sleep. A thread compares the two every few seconds and tells
// the wake observers, on the main queue, when the gap grew by more than the
// threshold.

#include "platform/MainQueue.h"
#include "platform/SystemEvents.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace kestrovan {

class SleepJumpDetector final : public SystemEvents {
public:
    struct Clocks {
        std::function<double()> bootTime;
        std::function<double()> monotonic;
    };

    // With `pollSeconds` > 0 a thread checks every `pollSeconds`; with 0 the
    // owner calls `check` itself.
    SleepJumpDetector(std::shared_ptr<MainQueue> mainQueue, double pollSeconds = 2, double thresholdSeconds = 3);
    SleepJumpDetector(std::shared_ptr<MainQueue> mainQueue, Clocks clocks, double pollSeconds,
                      double thresholdSeconds);
    ~SleepJumpDetector() override;

    ObserverID observeWake(std::function<void()> onWake) override;
    void removeObserver(ObserverID id) override;

    // Compares the clocks once; posts one wake-up per observer when the
    // computer slept since the last check.
    void check();

private:
    struct Poller;
    struct Observer;
    std::shared_ptr<MainQueue> mainQueue_;
    Clocks clocks_;
    double threshold_;
    std::mutex mutex_;
    std::map<ObserverID, std::shared_ptr<Observer>> observers_;
    ObserverID lastID_ = 0;
    std::optional<double> lastGap_;
    std::unique_ptr<Poller> poller_;
};

}  // namespace kestrovan
