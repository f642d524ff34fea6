#include "platform/RealtimeClockWakeSource.h"

#include "base/FileDescriptor.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <thread>
#include <utility>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

namespace kestrovan {

namespace {

// About a century: the timer never runs out, it is only ever cancelled.
constexpr time_t armedAhead = 100L * 365 * 24 * 3600;

// Arms the timer a century from the wall clock's now, to be cancelled when
// the wall clock jumps.
bool arm(int timer) {
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) {
        return false;
    }
    itimerspec setting{};
    setting.it_value.tv_sec = now.tv_sec + armedAhead;
    return ::timerfd_settime(timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &setting, nullptr) == 0;
}

}  // namespace

struct RealtimeClockWakeSource::Running {
    FileDescriptor timer;
    FileDescriptor wake;
    std::function<void()> onWake;
    std::thread thread;

    void loop() {
        for (;;) {
            std::array<pollfd, 2> polled{pollfd{wake.get(), POLLIN, 0}, pollfd{timer.get(), POLLIN, 0}};
            if (::poll(polled.data(), polled.size(), -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if (polled[0].revents != 0) {
                return;
            }
            if (polled[1].revents & POLLIN) {
                // ECANCELED: the clock jumped. A count: the clock was set past
                // the far deadline. Either way the timer is armed again.
                std::uint64_t expirations = 0;
                const ssize_t length = ::read(timer.get(), &expirations, sizeof expirations);
                if (length < 0 && errno == EAGAIN) {
                    continue;
                }
                if (!arm(timer.get())) {
                    return;
                }
                onWake();
            }
        }
    }
};

RealtimeClockWakeSource::RealtimeClockWakeSource() = default;

RealtimeClockWakeSource::~RealtimeClockWakeSource() {
    stop();
}

bool RealtimeClockWakeSource::start(std::function<void()> onWake) {
    if (running_) {
        return false;
    }
    auto running = std::make_unique<Running>();
    running->timer.reset(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC));
    running->wake.reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (running->timer.get() < 0 || running->wake.get() < 0 || !arm(running->timer.get())) {
        return false;
    }
    running->onWake = std::move(onWake);
    running->thread = std::thread([state = running.get()] { state->loop(); });
    running_ = std::move(running);
    return true;
}

void RealtimeClockWakeSource::stop() {
    if (!running_) {
        return;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(running_->wake.get(), &one, sizeof one);
    running_->thread.join();
    running_.reset();
}

}  // namespace kestrovan
