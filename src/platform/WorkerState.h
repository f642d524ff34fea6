#pragma once

// What an object that runs callbacks on a thread of its own shares with that
// thread, and how the object ends the thread.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kestrovan {

struct WorkerState {
    std::mutex mutex;
    std::condition_variable wakeUp;
    bool closing = false;
};

// Marks `state` closing, drops the work still waiting in `pending` (guarded by
// the state's mutex) outside the lock, and waits for the running callback to
// finish. Called from a callback on the thread itself, it lets the thread end
// on its own instead.
template <class Pending>
void closeWorker(WorkerState& state, Pending& pending, std::thread& thread) {
    Pending dropped;
    {
        std::lock_guard lock(state.mutex);
        state.closing = true;
        dropped.swap(pending);
    }
    state.wakeUp.notify_all();
    dropped.clear();
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
    } else {
        thread.join();
    }
}

}  // namespace kestrovan
