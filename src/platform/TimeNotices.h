#pragma once

// Notices that local time changed under the program: the system's time zone
// was switched, or its clock was set.

#include "platform/TaggedObservers.h"

#include <functional>

namespace kestrovan {

class TimeNotices {
public:
    using Token = ObserverList::Token;

    virtual ~TimeNotices() = default;

    // Called on the main thread after the time zone changed; the C library's
    // idea of local time (tzset) is current again by then.
    virtual Token observeTimeZone(std::function<void()> changed) = 0;
    // Called on the main thread after the wall clock was set.
    virtual Token observeClock(std::function<void()> changed) = 0;
    // Unknown tokens are ignored.
    virtual void remove(Token token) = 0;
};

// Notices for tests: the test says when something changed.
class ManualTimeNotices final : public TimeNotices {
public:
    Token observeTimeZone(std::function<void()> changed) override {
        return observers_.add(Kind::zone, std::move(changed));
    }
    Token observeClock(std::function<void()> changed) override {
        return observers_.add(Kind::clock, std::move(changed));
    }
    void remove(Token token) override { observers_.remove(token); }

    void timeZoneChanged() const { observers_.notify(Kind::zone); }
    void clockChanged() const { observers_.notify(Kind::clock); }
    std::size_t observerCount() const { return observers_.size(); }

private:
    enum class Kind { zone, clock };
    TaggedObservers<Kind> observers_;
};

}  // namespace kestrovan
