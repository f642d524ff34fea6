#pragma once

// A serial queue backed by one thread of its own: work runs one item at a
// time, in the order posted.

#include "platform/Executor.h"

#include <memory>
#include <string>
#include <thread>

namespace kestrovan {

class SerialQueue final : public Executor {
public:
    explicit SerialQueue(std::string label);
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Lets the running item finish and drops the items still waiting. Safe to
    // run from an item of this queue itself (the thread then ends on its own).
    ~SerialQueue() override;

    void post(std::function<void()> work) override;

    // True when called from an item of this queue.
    bool isCurrent() const;

    const std::string& label() const { return label_; }

private:
    struct State;
    std::string label_;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace kestrovan
