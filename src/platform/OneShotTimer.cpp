#include "platform/OneShotTimer.h"

#include <utility>

namespace kestrovan {

namespace {

struct OneShotState {
    std::shared_ptr<RepeatingTimer> timer;
    bool done = false;

    void stop() {
        done = true;
        if (auto timer = std::exchange(this->timer, nullptr)) {
            timer->invalidate();
        }
    }
};

class OneShotTimer final : public RepeatingTimer {
public:
    explicit OneShotTimer(std::shared_ptr<OneShotState> state) : state_(std::move(state)) {}
    void invalidate() override { state_->stop(); }

private:
    std::shared_ptr<OneShotState> state_;
};

}  // namespace

std::shared_ptr<RepeatingTimer> startOneShotTimer(MainQueue& queue, double interval, double tolerance,
                                                  std::function<void()> fire) {
    auto state = std::make_shared<OneShotState>();
    // The firing holds the state until it has run; stop() drops the state's
    // hold on the timer, so nothing keeps itself alive afterwards.
    state->timer = queue.startRepeatingTimer(interval, tolerance, [state, fire = std::move(fire)] {
        if (state->done) {
            return;
        }
        state->stop();
        fire();
    });
    return std::make_shared<OneShotTimer>(state);
}

}  // namespace kestrovan
