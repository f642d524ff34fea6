/*
 * A worker thread sleeps until the earliest due time in a sorted map, while `after` adds entries
 * and wakes it. One mutex guards the map and the closing flag. It is released while a call runs,
 * so a call may itself use `after`.
 */
#include "platform/DelayedCalls.h"

#include "platform/WorkerState.h"

#include <chrono>
#include <map>
#include <mutex>
#include <utility>

namespace kestrovan {

using Clock = std::chrono::steady_clock;

struct DelayedCalls::State : WorkerState {
    // A multimap, so calls due at the same instant are all kept and run in the order they were
    // added.
    std::multimap<Clock::time_point, std::function<void()>> calls;
};

DelayedCalls::DelayedCalls() : state_(std::make_shared<State>()) {
    thread_ = std::thread([state = state_] {
        std::unique_lock lock(state->mutex);
        for (;;) {
            if (state->closing) {
                return;
            }
            if (state->calls.empty()) {
                state->wakeUp.wait(lock);
                continue;
            }
            const auto first = state->calls.begin();
            if (const auto due = first->first; due > Clock::now()) {
                state->wakeUp.wait_until(lock, due);
                // Start over after waking: an earlier call may have been added, or closing begun.
                continue;
            }
            auto call = std::move(first->second);
            state->calls.erase(first);
            lock.unlock();
            call();
            // Destroys what the call captured while the mutex is still free.
            call = nullptr;
            lock.lock();
        }
    });
}

DelayedCalls::~DelayedCalls() {
    closeWorker(*state_, state_->calls, thread_);
}

void DelayedCalls::after(double seconds, std::function<void()> call) {
    // NaN fails the first comparison and counts as 0. The upper bound keeps the conversion in
    // range: 1e9 seconds is 1e18 nanoseconds, and 64 bits hold about 9.2e18.
    const double bounded = seconds > 0 ? (seconds < 1e9 ? seconds : 1e9) : 0;
    const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bounded));
    {
        std::lock_guard lock(state_->mutex);
        if (state_->closing) {
            return;
        }
        state_->calls.emplace(due, std::move(call));
    }
    state_->wakeUp.notify_one();
}

}  // namespace kestrovan
