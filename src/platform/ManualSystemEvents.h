#pragma once

// System events for tests: the test says when the computer wakes.

#include "platform/SystemEvents.h"

#include <cstddef>
#include <map>

namespace kestrovan {

class ManualSystemEvents final : public SystemEvents {
public:
    ObserverID observeWake(std::function<void()> onWake) override {
        observers_.emplace(++lastID_, std::move(onWake));
        return lastID_;
    }
    void removeObserver(ObserverID id) override { observers_.erase(id); }

    // Tells every observer, on the calling thread, that the computer woke.
    void wake() {
        const auto observers = observers_;
        for (const auto& [id, onWake] : observers) {
            onWake();
        }
    }

    std::size_t observerCount() const { return observers_.size(); }

private:
    std::map<ObserverID, std::function<void()>> observers_;
    ObserverID lastID_ = 0;
};

}  // namespace kestrovan
