#pragma once

// Runs callbacks after a delay, on a thread of its own. Ending the object
// drops the calls that have not run yet.

#include <functional>
#include <memory>
#include <thread>

namespace kestrovan {

class DelayedCalls {
public:
    DelayedCalls();
    DelayedCalls(const DelayedCalls&) = delete;
    DelayedCalls& operator=(const DelayedCalls&) = delete;
    ~DelayedCalls();

    // Calls `call` on this object's thread once `seconds` have passed (at
    // once for zero or less). Keep `call` short: calls run one after another.
    void after(double seconds, std::function<void()> call);

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace kestrovan
