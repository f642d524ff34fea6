/*
 * One thread takes items from the front of a shared deque and runs them one by one, while post()
 * appends and wakes it. The mutex guards the deque and the closing flag.
 */
#include "platform/SerialQueue.h"

#include "platform/WorkerState.h"

#include <deque>
#include <mutex>
#include <utility>

namespace kestrovan {

struct SerialQueue::State : WorkerState {
    std::deque<std::function<void()>> items;
};

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {
    // Captures the shared state rather than the queue, so the thread can finish safely after the
    // queue is gone.
    thread_ = std::thread([state = state_] {
        for (;;) {
            std::function<void()> item;
            {
                std::unique_lock lock(state->mutex);
                state->wakeUp.wait(lock, [&] { return state->closing || !state->items.empty(); });
                // Tested before the items, so closing drops whatever still waits.
                if (state->closing) {
                    return;
                }
                item = std::move(state->items.front());
                state->items.pop_front();
            }
            // Runs unlocked, so an item may post more work.
            item();
        }
    });
}

SerialQueue::~SerialQueue() {
    closeWorker(*state_, state_->items, thread_);
}

void SerialQueue::post(std::function<void()> work) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->closing) {
            return;
        }
        state_->items.push_back(std::move(work));
    }
    state_->wakeUp.notify_one();
}

bool SerialQueue::isCurrent() const {
    return thread_.get_id() == std::this_thread::get_id();
}

}  // namespace kestrovan
