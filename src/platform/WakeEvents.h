#pragma once

// Wake-ups for the rest of the program: the first wake source that works here
// reports them, and every observer hears of each one on the main queue. When
// only a source that polls works, the log says so once.

#include "platform/MainQueue.h"
#include "platform/SystemEvents.h"
#include "platform/WakeSource.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrovan {

class WakeEvents final : public SystemEvents {
public:
    using Log = std::function<void(const std::string& line)>;

    // Starts the first of `sources` (best first) that the system offers. The
    // log takes one line; standard error when empty.
    WakeEvents(std::shared_ptr<MainQueue> mainQueue, std::vector<std::unique_ptr<WakeSource>> sources, Log log = {});
    WakeEvents(const WakeEvents&) = delete;
    WakeEvents& operator=(const WakeEvents&) = delete;
    // Stops the source; wake-ups already posted reach no observer.
    ~WakeEvents() override;

    ObserverID observeWake(std::function<void()> onWake) override;
    void removeObserver(ObserverID id) override;

    // The source in use, or nothing when none works here.
    const WakeSource* source() const { return source_.get(); }

    // The platform's own sources, best first: the wall-clock timer that a
    // resume cancels, then the clock comparison every 2 s. A desktop source
    // (the login manager's signal) goes before them.
    static std::vector<std::unique_ptr<WakeSource>> platformSources();

private:
    struct Observers;
    std::shared_ptr<Observers> observers_;
    std::unique_ptr<WakeSource> source_;
};

}  // namespace kestrovan
