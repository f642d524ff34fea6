/*
 * Keeps posted work in a mutex-guarded queue, oldest first, and runs it on the thread that calls
 * runNext or runAll.
 */
#include "platform/ManualExecutor.h"

#include <utility>

namespace kestrovan {

void ManualExecutor::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(work));
}

bool ManualExecutor::runNext() {
    std::function<void()> item;
    {
        std::lock_guard lock(mutex_);
        if (items_.empty()) {
            return false;
        }
        item = std::move(items_.front());
        items_.pop_front();
    }
    // Runs with the mutex released, so an item can post more work without deadlocking.
    item();
    return true;
}

std::size_t ManualExecutor::runAll() {
    std::size_t count = 0;
    while (runNext()) {
        ++count;
    }
    return count;
}

std::size_t ManualExecutor::waiting() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

}  // namespace kestrovan
