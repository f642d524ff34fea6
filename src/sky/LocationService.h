#pragma once

// The device's location as the sky needs it: a system-wide switch, the
// program's permission, and one fix at a time at city-level accuracy. Every
// call and every callback happens on the main thread.

#include "sky/SkyMoment.h"

#include <functional>

namespace kestrovan {

enum class LocationAuth { notDetermined, denied, restricted, granted };

class LocationService {
public:
    virtual ~LocationService() = default;

    // Whether location services are on system-wide, as of the last refresh.
    virtual bool servicesEnabled() const = 0;
    // Asks again whether location services are on, away from the main thread
    // because the answer may take a while; `done` runs on the main thread once
    // servicesEnabled() holds the answer. Never calls `done` inside the call.
    virtual void refreshServicesEnabled(std::function<void()> done) = 0;

    // The program's current permission.
    virtual LocationAuth status() const = 0;

    // Asks the system to show its permission prompt.
    virtual void requestAuthorization() = 0;
    // Asks for one fix; the answer comes through onLocation or onFailure.
    virtual void requestLocation() = 0;

    // Told when the permission (or the system-wide switch) may have changed.
    std::function<void()> onAuthorizationChange = [] {};
    std::function<void(SkyCoordinate)> onLocation = [](SkyCoordinate) {};
    std::function<void()> onFailure = [] {};
};

}  // namespace kestrovan
