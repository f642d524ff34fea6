/*
 * Chooses between a device fix and a place derived from the time zone, and tells a listener when
 * the choice changes. Refreshes and permission callbacks lead to decide, which turns the
 * permission and the services switch into a source and requests a fix when granted; located later
 * stores that fix and switches to it. A generation counter, raised by start and stop, lets pending
 * work and code following a listener call notice that its session has ended. Until start has
 * obtained a service, update and timeZoneChanged do nothing.
 */
#include "sky/SkyLocation.h"

#include <cmath>
#include <utility>

namespace kestrovan {

namespace {

// How far, in degrees of longitude, a stored fix may lie from the meridian of
// the zone's offset and still be taken to belong to that zone.
constexpr double plausibleLongitudeGap = 22.5;

// NaN fails both comparisons and so is refused too.
bool onEarth(SkyCoordinate coordinate) {
    return std::fabs(coordinate.latitude) <= 90 && std::fabs(coordinate.longitude) <= 180;
}

}  // namespace

std::string_view SkyLocation::Source::textKey() const {
    switch (kind) {
        case Kind::location:
            return "ui.sky.fromLocation";
        case Kind::zone:
            return place.city ? "ui.sky.fromZone" : "ui.sky.fromZoneNoCity";
        case Kind::servicesOff:
            return "ui.sky.servicesOff";
        case Kind::denied:
            return "ui.sky.denied";
    }
    return "ui.sky.fromZoneNoCity";
}

// self_ holds the only lasting strong reference to the pointer to this object, so the weak copies
// in callbacks expire when the object is destroyed.
SkyLocation::SkyLocation(SkyCoordinateStore store, std::optional<TimeZoneTable> zones, const SystemTimeZone& timeZone,
                         Executor& mainQueue, ServiceFactory makeService, Clock now)
    : store_(store),
      zones_(std::move(zones)),
      timeZone_(timeZone),
      mainQueue_(mainQueue),
      makeService_(std::move(makeService)),
      now_(std::move(now)),
      self_(std::make_shared<SkyLocation*>(this)) {
    source_ = Source::zone(currentZone());
}

SkyLocation::~SkyLocation() {
    detach();
}

std::int64_t SkyLocation::currentOffset() const {
    return timeZone_.at(now_()).offsetSeconds;
}

ZoneCoordinate SkyLocation::currentZone() const {
    const TimeZoneReading zone = timeZone_.at(now_());
    return zones_ ? zones_->coordinate(zone.identifier, zone.offsetSeconds)
                  : TimeZoneTable::offsetCoordinate(zone.offsetSeconds);
}

// An equal source is not announced. The listener runs last, when source_ already holds the new
// value, so it may read it or call stop.
void SkyLocation::change(Source next) {
    if (next == source_) {
        return;
    }
    source_ = std::move(next);
    onChange();
}

// The callbacks are emptied before the reference is dropped, because another holder, such as the
// local copy in decide, can keep the service alive and able to call back.
void SkyLocation::detach() {
    if (service_) {
        service_->onAuthorizationChange = [] {};
        service_->onLocation = [](SkyCoordinate) {};
        service_->onFailure = [] {};
        service_.reset();
    }
}

void SkyLocation::afterRefresh(const std::shared_ptr<LocationService>& service,
                               std::function<void(SkyLocation&, LocationService&)> then) {
    std::weak_ptr<SkyLocation*> weakSelf = self_;
    std::weak_ptr<LocationService> weakService = service;
    // The generation is copied when the refresh is requested. Comparing services alone would not
    // catch a stop and restart for which the factory returned the same service.
    service->refreshServicesEnabled([weakSelf, weakService, generation = generation_, then = std::move(then)] {
        const auto self = weakSelf.lock();
        const auto service = weakService.lock();
        if (!self || !service) {
            return;
        }
        SkyLocation& location = **self;
        if (location.generation_ != generation || location.service_ != service) {
            return;
        }
        then(location, *service);
    });
}

void SkyLocation::start(bool allowPrompt) {
    if (service_) {
        return;
    }
    auto service = makeService_ ? makeService_() : nullptr;
    if (!service) {
        return;
    }
    service_ = service;
    ++generation_;
    // Until the first refresh ends, update and authorizationChanged hold back, so the first
    // decision uses the refreshed switch.
    deciding_ = true;
    last_.reset();

    std::weak_ptr<SkyLocation*> weakSelf = self_;
    service->onAuthorizationChange = [weakSelf] {
        if (const auto self = weakSelf.lock()) {
            (*self)->authorizationChanged();
        }
    };
    service->onLocation = [weakSelf](SkyCoordinate coordinate) {
        if (const auto self = weakSelf.lock()) {
            (*self)->located(coordinate);
        }
    };
    service->onFailure = [weakSelf] {
        if (const auto self = weakSelf.lock()) {
            (*self)->failed();
        }
    };
    afterRefresh(service, [allowPrompt](SkyLocation& location, LocationService& service) {
        location.deciding_ = false;
        location.decide(service.status(), service.servicesEnabled(), allowPrompt);
    });
}

void SkyLocation::update() {
    if (!service_ || deciding_ || promptUp_) {
        return;
    }
    afterRefresh(service_, [](SkyLocation& location, LocationService& service) {
        // Checked again because a prompt may have come up while the refresh was pending.
        if (!location.promptUp_) {
            location.decide(service.status(), service.servicesEnabled(), true);
        }
    });
}

void SkyLocation::stop() {
    // Raised so that pending refreshes, and a decide further up the call stack, see that their
    // session is over.
    ++generation_;
    detach();
    deciding_ = false;
    last_.reset();
    checkingMove_ = false;
    setAside_ = false;
    store_.remove();
    if (promptUp_) {
        promptUp_ = false;
        onPromptChange(false);
    }
    source_ = Source::zone(currentZone());
}

void SkyLocation::timeZoneChanged() {
    if (!service_ || !last_) {
        return;
    }
    // With permission granted, a fresh fix is requested and the move is marked as unchecked:
    // located clears the mark, while failed uses it to test the stored fix against the new zone.
    if (*last_ == Decision{LocationAuth::granted, true}) {
        checkingMove_ = true;
        const auto service = service_;
        service->requestLocation();
    }
    ZoneCoordinate place = currentZone();
    // A location source does not show the zone's place, so it stays until the request succeeds or
    // fails.
    if (source_.kind == Source::Kind::location) {
        return;
    }
    // Told even when the place stayed the same: the zone did change.
    source_.place = std::move(place);
    onChange();
}

void SkyLocation::decide(LocationAuth status, bool enabled, bool allowPrompt) {
    // Recorded first, because handle skips a pair equal to last_ and located accepts a fix only
    // when last_ says granted and enabled.
    last_ = Decision{status, enabled};
    ZoneCoordinate place = currentZone();
    // Both are copied because a listener may call stop during this method, which clears service_
    // and raises generation_.
    const auto service = service_;
    const auto generation = generation_;
    Source next;
    if (!enabled) {
        store_.remove();
        next = Source::servicesOff(std::move(place));
    } else if (status == LocationAuth::denied || status == LocationAuth::restricted) {
        store_.remove();
        next = Source::denied(std::move(place));
    } else if (status == LocationAuth::notDetermined) {
        // As in the two branches above, the stored fix is forgotten, so a later grant shows the
        // zone until a new fix arrives.
        store_.remove();
        if (allowPrompt && !promptUp_) {
            // Set before the listener is told, so promptUp() agrees with the value passed, and a
            // nested decide does not prompt twice.
            promptUp_ = true;
            onPromptChange(true);
            if (generation != generation_) {
                return;  // the listener stopped this object
            }
            if (service) {
                service->requestAuthorization();
            }
        }
        next = Source::zone(std::move(place));
    } else {
        // Every decision while granted asks for a fresh fix.
        if (service) {
            // Requested before the store is read, so a fix delivered during this call is already
            // saved when load runs.
            service->requestLocation();
        }
        const auto stored = store_.load();
        // A fix that failed set aside is passed over even though it is still stored.
        next = !setAside_ && stored ? Source::location(*stored) : Source::zone(std::move(place));
    }
    if (generation != generation_) {
        return;
    }
    change(std::move(next));
}

void SkyLocation::handle(LocationAuth status, bool enabled) {
    // authorizationChanged reports twice, at once and after a refresh; the second report leads to
    // a new decision only if the status or the switch differs.
    if (last_ && *last_ == Decision{status, enabled}) {
        return;
    }
    // A determined status means the prompt has been answered.
    if (status != LocationAuth::notDetermined && promptUp_) {
        const auto generation = generation_;
        promptUp_ = false;
        onPromptChange(false);
        if (generation != generation_) {
            return;
        }
    }
    decide(status, enabled, false);
}

void SkyLocation::authorizationChanged() {
    if (!service_ || deciding_) {
        return;
    }
    const auto service = service_;
    const auto generation = generation_;
    handle(service->status(), service->servicesEnabled());
    if (generation != generation_) {
        return;
    }
    // The switch may have been turned too; ask it again off the main thread.
    std::weak_ptr<SkyLocation*> weakSelf = self_;
    std::weak_ptr<LocationService> weakService = service;
    // The session may end before the queue runs this, so service and generation are compared with
    // those at posting time.
    mainQueue_.post([weakSelf, weakService, generation] {
        const auto self = weakSelf.lock();
        const auto service = weakService.lock();
        if (!self || !service || (*self)->generation_ != generation || (*self)->service_ != service) {
            return;
        }
        (*self)->afterRefresh(service, [](SkyLocation& location, LocationService& service) {
            location.handle(service.status(), service.servicesEnabled());
        });
    });
}

void SkyLocation::located(SkyCoordinate coordinate) {
    // An empty last_ also compares unequal, so a fix arriving before the first decision is
    // dropped.
    if (!service_ || last_ != Decision{LocationAuth::granted, true}) {
        return;
    }
    // A service that hands over something that is no place on Earth gave no fix.
    if (!onEarth(coordinate)) {
        return;
    }
    checkingMove_ = false;
    setAside_ = false;
    // Rounded here as well as in save, so the source matches what load returns later. Fixes of
    // 52.52 and 52.48 both become 52.5, and the repeat is not announced.
    const SkyCoordinate rounded{roundToTenthDegree(coordinate.latitude), roundToTenthDegree(coordinate.longitude)};
    store_.save(rounded);
    change(Source::location(rounded));
}

void SkyLocation::failed() {
    // Only a failure after a time-zone change matters; other failed requests leave the source as
    // it is.
    if (!service_ || !checkingMove_) {
        return;
    }
    checkingMove_ = false;
    const auto stored = store_.load();
    if (setAside_ || !stored) {
        return;
    }
    // An hour of offset is 15 degrees, and the remainder folds the gap into -180 to 180. A fix at
    // 13.4 under offset 3600 gives -1.6 and is kept; under -18000 the meridian is -75, the gap
    // 88.4, and the fix is set aside. Longitude -176 at twelve hours ahead gives 4, not -356.
    const double gap = std::remainder(stored->longitude - static_cast<double>(currentOffset()) / 3600 * 15, 360);
    if (std::fabs(gap) <= plausibleLongitudeGap) {
        return;  // the stored fix still fits the time zone
    }
    // The fix stays in the store but is ignored until located brings a new one or stop clears
    // both.
    setAside_ = true;
    source_ = Source::zone(currentZone());
    onChange();
}

}  // namespace kestrovan
