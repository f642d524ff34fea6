#pragma once

// Wake-ups from the kernel without polling: a timer on the wall clock, armed
// far in the future with TFD_TIMER_CANCEL_ON_SET, is cancelled whenever the
// wall clock moves against the monotonic clock. A resume does that (the wall
// clock counted the time asleep, the monotonic clock did not), and so does
// setting the clock; both are reported as a wake-up, which only asks for
// another look at the day's files. A thread of its own sleeps in poll() until
// then.

#include "platform/WakeSource.h"

#include <memory>

namespace kestrovan {

class RealtimeClockWakeSource final : public WakeSource {
public:
    RealtimeClockWakeSource();
    RealtimeClockWakeSource(const RealtimeClockWakeSource&) = delete;
    RealtimeClockWakeSource& operator=(const RealtimeClockWakeSource&) = delete;
    ~RealtimeClockWakeSource() override;

    bool start(std::function<void()> onWake) override;
    void stop() override;
    bool polls() const override { return false; }
    std::string name() const override { return "the wall-clock timer"; }

private:
    struct Running;
    std::unique_ptr<Running> running_;
};

}  // namespace kestrovan
