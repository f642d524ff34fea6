#pragma once

// Decides which place the sky is drawn for, and keeps the decision current:
// the device's own location when the user allows it, else a representative
// place of the system time zone. It remembers the last fix, shows the
// permission prompt at most once at a time, notices when location services
// are switched off or the permission is withdrawn, and checks the place again
// after a time-zone change.
//
// Everything here runs on the main thread. The service's callbacks and the
// work this object leaves pending hold it weakly, so it may be dropped at any
// time.

#include "platform/Executor.h"
#include "sky/LocationService.h"
#include "sky/SkyCoordinateStore.h"
#include "sky/SystemTimeZone.h"
#include "sky/TimeZoneTable.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace kestrovan {

class SkyLocation {
public:
    struct Source {
        enum class Kind {
            // A fix of the device, or the stored last fix.
            location,
            // The time zone's place while the permission is not determined, or
            // while it is granted but no usable fix is known.
            zone,
            // The time zone's place because location services are off.
            servicesOff,
            // The time zone's place because the permission is denied or restricted.
            denied,
        };

        Kind kind = Kind::zone;
        // For a location only latitude and longitude are set.
        ZoneCoordinate place;

        static Source location(SkyCoordinate coordinate) {
            return {Kind::location, {coordinate.latitude, coordinate.longitude, std::nullopt, false}};
        }
        static Source zone(ZoneCoordinate place) { return {Kind::zone, std::move(place)}; }
        static Source servicesOff(ZoneCoordinate place) { return {Kind::servicesOff, std::move(place)}; }
        static Source denied(ZoneCoordinate place) { return {Kind::denied, std::move(place)}; }

        SkyCoordinate coordinate() const { return {place.latitude, place.longitude}; }

        // The UI text that says where the sky comes from: "ui.sky.fromLocation",
        // "ui.sky.fromZone" (with the city), "ui.sky.fromZoneNoCity",
        // "ui.sky.servicesOff" or "ui.sky.denied".
        std::string_view textKey() const;

        friend bool operator==(const Source&, const Source&) = default;
    };

    using Clock = std::function<std::chrono::system_clock::time_point()>;
    using ServiceFactory = std::function<std::shared_ptr<LocationService>()>;

    // `timeZone` and `mainQueue` must outlive this object. `zones` absent
    // places every zone by its offset alone.
    SkyLocation(SkyCoordinateStore store, std::optional<TimeZoneTable> zones, const SystemTimeZone& timeZone,
                Executor& mainQueue, ServiceFactory makeService, Clock now = std::chrono::system_clock::now);
    ~SkyLocation();
    SkyLocation(const SkyLocation&) = delete;
    SkyLocation& operator=(const SkyLocation&) = delete;

    // Makes the service and decides once it knows whether location services
    // are on; `allowPrompt` lets that decision show the permission prompt.
    // Does nothing while a service exists.
    void start(bool allowPrompt);
    // Asks again (the Settings button): may show the prompt when the
    // permission was never determined, and asks for a fresh fix while granted.
    void update();
    // Drops the service, forgets the stored fix and falls back to the zone,
    // without telling onChange.
    void stop();
    // To be called after the system time zone changed.
    void timeZoneChanged();

    const Source& source() const { return source_; }
    // True while the permission prompt this object asked for is on screen.
    bool promptUp() const { return promptUp_; }

    // Told after source() changed.
    std::function<void()> onChange = [] {};
    // Told the new promptUp().
    std::function<void(bool)> onPromptChange = [](bool) {};

private:
    struct Decision {
        LocationAuth status;
        bool enabled;
        friend bool operator==(const Decision&, const Decision&) = default;
    };

    ZoneCoordinate currentZone() const;
    std::int64_t currentOffset() const;
    void decide(LocationAuth status, bool enabled, bool allowPrompt);
    void handle(LocationAuth status, bool enabled);
    void authorizationChanged();
    void located(SkyCoordinate coordinate);
    void failed();
    void change(Source next);
    void detach();
    // Runs `then` on this object once `service` refreshed whether location
    // services are on, unless this object is gone, the service was replaced
    // or stop() or start() came in between.
    void afterRefresh(const std::shared_ptr<LocationService>& service,
                      std::function<void(SkyLocation&, LocationService&)> then);

    Source source_;
    bool promptUp_ = false;
    SkyCoordinateStore store_;
    std::optional<TimeZoneTable> zones_;
    const SystemTimeZone& timeZone_;
    Executor& mainQueue_;
    ServiceFactory makeService_;
    Clock now_;
    std::shared_ptr<LocationService> service_;
    std::optional<Decision> last_;
    bool deciding_ = false;
    std::uint64_t generation_ = 0;
    bool checkingMove_ = false;
    bool setAside_ = false;
    // What the callbacks and the pending work hold on to, weakly.
    std::shared_ptr<SkyLocation*> self_;
};

}  // namespace kestrovan
