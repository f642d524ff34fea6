#pragma once

// Notices that the computer slept by looking: the time asleep is counted by
// the boot-time clock but not by the monotonic clock, so the gap between them
// grows by the length of the sleep. A thread compares the two every few
// seconds and reports a wake-up when the gap grew by more than the threshold.
// It wakes the process every few seconds, so it is the last resort, for
// systems that offer no wake-up signal.

#include "platform/WakeSource.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace kestrovan {

class SleepJumpDetector final : public WakeSource {
public:
    struct Clocks {
        std::function<double()> bootTime;
        std::function<double()> monotonic;
    };

    // With `pollSeconds` > 0 a thread checks every `pollSeconds` once started;
    // with 0 the owner calls `check` itself.
    explicit SleepJumpDetector(double pollSeconds = 2, double thresholdSeconds = 3);
    SleepJumpDetector(Clocks clocks, double pollSeconds, double thresholdSeconds);
    SleepJumpDetector(const SleepJumpDetector&) = delete;
    SleepJumpDetector& operator=(const SleepJumpDetector&) = delete;
    ~SleepJumpDetector() override;

    bool start(std::function<void()> onWake) override;
    void stop() override;
    bool polls() const override { return pollSeconds_ > 0; }
    std::string name() const override;

    // Compares the clocks once; reports one wake-up, on the calling thread,
    // when the computer slept since the last check.
    void check();

private:
    struct Poller;
    Clocks clocks_;
    double pollSeconds_;
    double threshold_;
    std::mutex mutex_;
    std::function<void()> onWake_;
    std::optional<double> lastGap_;
    std::unique_ptr<Poller> poller_;
};

}  // namespace kestrovan
