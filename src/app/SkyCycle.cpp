/*
 * Turns the sun's position into sky renders for the owner. Switching on makes a location, sets the
 * observers and the midnight timer and starts a bake; the bake runs on the worker and comes back
 * through the main executor to acceptBake, which stores the images. Minute ticks, midnight,
 * waking, clock or zone changes and a moved location then all lead to recompute, the one place
 * where a render is made. Posted work and callbacks hold only a weak pointer to self_, and
 * generation_ and bakeGeneration_ tell results of an earlier switch-on or an older land from
 * current ones.
 */
#include "app/SkyCycle.h"

#include "platform/OneShotTimer.h"

#include <algorithm>
#include <utility>

namespace kestrovan {

namespace {

using TimePoint = std::chrono::system_clock::time_point;
using Seconds = std::chrono::seconds;

// Holds for local time, which is counted here without shifts; days of 23 or 25 real hours come out
// of the offsets in firstInstantShowing.
constexpr std::int64_t secondsPerDay = 86400;

// The offset is what must be added to an instant to get local time, so local time minus offset
// gives the instant back.
std::int64_t offsetAt(const SystemTimeZone& zone, std::int64_t instant) {
    return zone.at(TimePoint(Seconds(instant))).offsetSeconds;
}

// Rounds down where plain division rounds toward zero, so moments before 1970 land in the right
// day: -1 / 86400 gives 0, and 0 > -1 corrects it to -1. The divisor must be positive.
std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

// The first instant at which the local time `local` (seconds of local time
// since 1970) is shown, or where it falls into a gap, the end of that gap.
std::optional<std::int64_t> firstInstantShowing(std::int64_t local, const SystemTimeZone& zone) {
    // The offsets in force a day around the local time cover every offset that can apply to it.
    const std::int64_t before = offsetAt(zone, local - secondsPerDay);
    const std::int64_t after = offsetAt(zone, local + secondsPerDay);
    std::optional<std::int64_t> found;
    for (const std::int64_t offset : {before, after}) {
        const std::int64_t instant = local - offset;
        // A candidate counts only if the zone really uses that offset at that instant. When clocks
        // go back, both can pass: with offsets 7200 and 3600 the candidates are local - 7200 and
        // local - 3600, and the smaller, earlier one wins.
        if (offsetAt(zone, instant) == offset && (!found || instant < *found)) {
            found = instant;
        }
    }
    if (found || after <= before) {
        return found;
    }
    // Skipped by a move forward: the gap ends where the later offset takes
    // over, somewhere in (local - after, local - before].
    std::int64_t low = local - after;
    std::int64_t high = local - before;
    // The search below needs an upper end where the later offset already holds; without one there
    // is no answer for this day.
    if (offsetAt(zone, high) != after) {
        return std::nullopt;
    }
    // Throughout, `high` has the later offset and `low` does not, or the loop above would have
    // accepted it. A gap of 3600 seconds takes 12 halvings, and `high` ends on the first second
    // after the change.
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (offsetAt(zone, middle) == after ? high : low) = middle;
    }
    return high;
}

}  // namespace

// The palettes go into shared pointers so that a bake on the worker can keep them alive after the
// cycle is gone.
SkyCycle::SkyCycle(std::optional<SkyPalettes> palettes, std::optional<LandPalettes> landPalettes, Services services,
                   MakeTimer makeTimer, MakeLocation makeLocation, Clock now)
    : palettes_(palettes ? std::make_shared<const SkyPalettes>(std::move(*palettes)) : nullptr),
      landPalettes_(landPalettes ? std::make_shared<const LandPalettes>(std::move(*landPalettes)) : nullptr),
      services_(std::move(services)),
      now_(std::move(now)),
      makeTimer_(std::move(makeTimer)),
      makeLocation_(std::move(makeLocation)),
      self_(std::make_shared<SkyCycle*>(this)) {}

// Releasing self_ first makes every weak pointer to it fail, so callbacks still queued do nothing.
// Unlike turnOff, this reports nothing to the owner.
SkyCycle::~SkyCycle() {
    self_.reset();
    cancel(minuteTimer_);
    cancel(midnightTimer_);
    if (wakeObserver_) {
        services_.system.removeObserver(*wakeObserver_);
    }
    for (const auto token : timeObservers_) {
        services_.time.remove(token);
    }
}

SkyCycle::MakeTimer SkyCycle::scheduledTimer(MainQueue& queue) {
    return [&queue](double interval, bool repeats, std::function<void()> action) {
        // The minute timer gets exactly the cap, 60 / 6 = 10 seconds; a wait of one second gets
        // about 0.17.
        const double tolerance = std::min(interval / 6, 10.0);
        return repeats ? queue.startRepeatingTimer(interval, tolerance, std::move(action))
                       : startOneShotTimer(queue, interval, tolerance, std::move(action));
    };
}

std::optional<TimePoint> SkyCycle::nextMidnight(TimePoint now, const SystemTimeZone& zone) {
    const std::int64_t instant = std::chrono::floor<Seconds>(now).time_since_epoch().count();
    const std::int64_t today = floorDiv(instant + offsetAt(zone, instant), secondsPerDay);
    // Today's midnight has normally passed, so the second round usually answers: at local 11:00 it
    // lies 11 hours back and tomorrow's 13 ahead. The strict comparison makes a call at exactly
    // midnight give the following one.
    for (std::int64_t day = today; day <= today + 3; ++day) {
        const auto midnight = firstInstantShowing(day * secondsPerDay, zone);
        if (midnight && TimePoint(Seconds(*midnight)) > now) {
            return TimePoint(Seconds(*midnight));
        }
    }
    return std::nullopt;
}

// Locking self_ keeps the stored pointer alive, not the cycle itself; that is enough because the
// cycle lives and dies on the main thread, where these actions run.
std::function<void()> SkyCycle::whileOn(void (SkyCycle::*action)()) {
    return [weak = std::weak_ptr(self_), action] {
        if (const auto self = weak.lock(); self && (*self)->enabled_) {
            ((*self)->*action)();
        }
    };
}

// Empties the field before invalidating, and does nothing when no timer is set.
void SkyCycle::cancel(std::shared_ptr<RepeatingTimer>& timer) {
    if (const auto running = std::exchange(timer, nullptr)) {
        running->invalidate();
    }
}

void SkyCycle::setEnabled(bool enabled, bool allowPrompt) {
    if (enabled == enabled_) {
        return;
    }
    // Must be set before turnOn, because scheduleMidnight gives up while this is false.
    enabled_ = enabled;
    // Makes bakes and location starts posted before this switch stale.
    ++generation_;
    if (enabled) {
        turnOn(allowPrompt);
    } else {
        turnOff();
    }
}

void SkyCycle::setVisible(bool visible) {
    const bool appeared = visible && !visible_;
    visible_ = visible;
    if (!enabled_) {
        return;
    }
    // Nothing is rendered while hidden, so the sky catches up here instead of waiting for the next
    // minute tick.
    if (appeared) {
        recompute();
    }
    updateMinuteTimer();
}

void SkyCycle::setLand(Land land, bool fade) {
    if (land == land_) {
        return;
    }
    // Kept even while off; turnOn then bakes this land.
    land_ = land;
    if (enabled_) {
        startBake(fade);
    }
}

void SkyCycle::updateLocation() {
    if (!location_) {
        return;
    }
    // The address is compared before it is used: if the cycle was switched off meanwhile, that
    // location no longer exists.
    services_.main.post([weak = std::weak_ptr(self_), location = location_.get()] {
        if (const auto self = weak.lock(); self && (*self)->location_.get() == location) {
            location->update();
        }
    });
}

void SkyCycle::turnOn(bool allowPrompt) {
    location_ = makeLocation_();
    SkyLocation* location = location_.get();
    location->onChange = [weak = std::weak_ptr(self_), location] {
        const auto self = weak.lock();
        if (!self || (*self)->location_.get() != location) {
            return;
        }
        (*self)->onSourceChange(location->source());
        (*self)->recompute();
    };
    // Reports the place known before the location starts, so the owner has one from the beginning.
    onSourceChange(location->source());
    location->onPromptChange = [weak = std::weak_ptr(self_)](bool up) {
        if (const auto self = weak.lock()) {
            (*self)->onPromptChange(up);
        }
    };
    // If the cycle is switched off before this runs, the location is never started and so cannot
    // prompt.
    services_.main.post([weak = std::weak_ptr(self_), generation = generation_, location, allowPrompt] {
        const auto self = weak.lock();
        if (self && (*self)->generation_ == generation && (*self)->location_.get() == location) {
            location->start(allowPrompt);
        }
    });

    wakeObserver_ = services_.system.observeWake(whileOn(&SkyCycle::recompute));
    const auto clockChanged = whileOn(&SkyCycle::scheduleMidnight);
    const auto render = whileOn(&SkyCycle::recompute);
    // The midnight timer counts an interval, which is wrong once the clock is set, so it is armed
    // anew before rendering.
    timeObservers_.push_back(services_.time.observeClock([clockChanged, render] {
        clockChanged();
        render();
    }));
    timeObservers_.push_back(services_.time.observeTimeZone(whileOn(&SkyCycle::timeZoneChanged)));

    scheduleMidnight();
    startBake(false);
}

// The zone is reread first because the location and the midnight search depend on it. While
// holding_ is set, a change reported by the location renders nothing, so the one recompute at the
// end covers all.
void SkyCycle::timeZoneChanged() {
    services_.rereadZone();
    holding_ = true;
    location_->timeZoneChanged();
    holding_ = false;
    scheduleMidnight();
    recompute();
}

void SkyCycle::turnOff() {
    cancel(minuteTimer_);
    cancel(midnightTimer_);
    if (wakeObserver_) {
        services_.system.removeObserver(*std::exchange(wakeObserver_, std::nullopt));
    }
    for (const auto token : std::exchange(timeObservers_, {})) {
        services_.time.remove(token);
    }
    if (location_) {
        location_->stop();
        location_.reset();
    }
    onSourceChange(std::nullopt);
    bakes_.reset();
    // Bakes still running are dropped when they arrive, by the generation check.
    bakesInFlight_.clear();
    pendingFade_ = false;
    current_.reset();
    onRender(std::nullopt);
}

void SkyCycle::startBake(bool fade) {
    if (!palettes_) {
        return;
    }
    // Only the newest bake is accepted: after two quick land changes the first result is dropped,
    // whichever arrives last.
    const std::int64_t bakeGeneration = ++bakeGeneration_;
    bakesInFlight_.insert(bakeGeneration);
    // The worker gets copies and shared pointers and never touches the cycle; the weak pointer is
    // locked only back on the main executor.
    services_.worker.post([weak = std::weak_ptr(self_), &main = services_.main, generation = generation_,
                           bakeGeneration, land = land_, palettes = palettes_, landPalettes = landPalettes_, fade] {
        std::shared_ptr<const SkyBakes> baked =
            land != Land::ruins && landPalettes ? SkyBakes::bake(*landPalettes, land) : SkyBakes::bake(*palettes);
        main.post([weak, generation, bakeGeneration, fade, baked = std::move(baked)] {
            if (const auto self = weak.lock()) {
                (*self)->acceptBake(generation, bakeGeneration, fade, baked);
            }
        });
    });
}

void SkyCycle::acceptBake(std::int64_t generation, std::int64_t bakeGeneration, bool fade,
                          std::shared_ptr<const SkyBakes> baked) {
    bakesInFlight_.erase(bakeGeneration);
    // A bake that gave nothing leaves the former images in use.
    if (generation != generation_ || bakeGeneration != bakeGeneration_ || !baked) {
        return;
    }
    bakes_ = std::move(baked);
    // Used up by the recompute that follows; if the sky is hidden then, the fade is lost rather
    // than played late.
    pendingFade_ = fade;
    recompute();
    updateMinuteTimer();
}

void SkyCycle::recompute() {
    // A pending fade is used up even when nothing is rendered.
    const bool fade = std::exchange(pendingFade_, false);
    if (!enabled_ || !visible_ || holding_ || !bakes_ || !palettes_ || !location_) {
        return;
    }
    const auto seconds = std::chrono::duration<double>(now_().time_since_epoch()).count();
    const SkyMoment moment = SkyMoment::at(seconds, location_->source().coordinate(), *palettes_);
    ++revision_;
    SkyRender render = SkyRender::make(moment, bakes_, revision_, true, false);
    // Stored before the fade flag is set, so whoever reads it later shows the sky at once.
    current_ = render;
    render.fade = fade;
    onRender(render);
}

void SkyCycle::updateMinuteTimer() {
    if (!enabled_ || !visible_ || !bakes_) {
        cancel(minuteTimer_);
        return;
    }
    // A running timer is kept, so repeated calls do not push back its next tick.
    if (!minuteTimer_) {
        minuteTimer_ = makeTimer_(minuteInterval, true, whileOn(&SkyCycle::recompute));
    }
}

void SkyCycle::scheduleMidnight() {
    cancel(midnightTimer_);
    if (!enabled_) {
        return;
    }
    const TimePoint now = now_();
    const auto midnight = nextMidnight(now, services_.zone);
    if (!midnight) {
        return;
    }
    // At least one second, so a midnight 0.2 seconds away cannot arm a string of nearly immediate
    // timers.
    const double interval = std::max(std::chrono::duration<double>(*midnight - now).count(), 1.0);
    // Fires once, then arms the next midnight. The field is emptied first so that scheduleMidnight
    // does not invalidate the timer whose action is running.
    midnightTimer_ = makeTimer_(interval, false, [weak = std::weak_ptr(self_)] {
        if (const auto self = weak.lock(); self && (*self)->enabled_) {
            (*self)->midnightTimer_.reset();
            (*self)->scheduleMidnight();
            (*self)->recompute();
        }
    });
}

}  // namespace kestrovan
