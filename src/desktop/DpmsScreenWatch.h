#pragma once

// Whether the screens are asleep, from the X display power management
// extension (DPMS). DPMS sends no events, so a main-thread timer asks every
// few seconds and tells the observer of each change. Without an X display or
// without DPMS it is inert and says so once.

#include "platform/MainQueue.h"

#include <functional>
#include <memory>
#include <optional>

namespace kestrovan {

class DpmsScreenWatch {
public:
    static constexpr double pollInterval = 5;
    static constexpr double pollTolerance = 1;

    // Whether the screens are asleep now; none when nobody can tell.
    using Probe = std::function<std::optional<bool>()>;

    // Over the display named by $DISPLAY.
    explicit DpmsScreenWatch(std::shared_ptr<MainQueue> mainQueue);
    DpmsScreenWatch(std::shared_ptr<MainQueue> mainQueue, Probe probe);
    DpmsScreenWatch(const DpmsScreenWatch&) = delete;
    DpmsScreenWatch& operator=(const DpmsScreenWatch&) = delete;
    ~DpmsScreenWatch();

    // Calls `onChange` with true when the screens fell asleep and false when
    // they woke, on the main thread. Inert when the first probe tells nothing.
    // A second start replaces the first.
    void start(std::function<void(bool asleep)> onChange);
    void stop();
    bool running() const { return timer_ != nullptr; }
    // Stops asking while nobody needs to know, and starts again: the first
    // answer then comes soon after (posted to the main queue, never inside
    // `resume`) and tells of a change made meanwhile. Both do nothing on a
    // watch that was never started or is inert.
    void pause();
    void resume();

private:
    struct XConnection;
    void poll();
    void arm();

    std::shared_ptr<MainQueue> mainQueue_;
    std::shared_ptr<XConnection> display_;
    Probe probe_;
    std::function<void(bool)> onChange_;
    std::shared_ptr<RepeatingTimer> timer_;
    bool asleep_ = false;
    bool paused_ = false;
    std::shared_ptr<DpmsScreenWatch*> self_ = std::make_shared<DpmsScreenWatch*>(this);
};

}  // namespace kestrovan
