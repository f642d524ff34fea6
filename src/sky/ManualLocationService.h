#pragma once

// A location service for tests: the system-wide switch and the permission
// are set by hand, refreshes wait until the test completes them, and fixes
// and failures are handed over when the test says so.

#include "sky/LocationService.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace kestrovan {

class ManualLocationService final : public LocationService {
public:
    bool servicesEnabled() const override { return servicesEnabled_; }
    void refreshServicesEnabled(std::function<void()> done) override { refreshes_.push_back(std::move(done)); }
    LocationAuth status() const override { return status_; }
    void requestAuthorization() override { ++authorizationRequests; }
    void requestLocation() override { ++locationRequests; }

    // The switch as the system has it; servicesEnabled() follows at the next refresh.
    bool systemEnabled = true;

    // Answers every refresh asked for so far; returns how many.
    std::size_t completeRefreshes();
    std::size_t pendingRefreshes() const { return refreshes_.size(); }

    // Sets the permission without telling anyone.
    void setStatus(LocationAuth status) { status_ = status; }
    // Sets the permission and tells onAuthorizationChange.
    void changeAuthorization(LocationAuth status);
    void deliver(SkyCoordinate coordinate);
    void fail();

    int authorizationRequests = 0;
    int locationRequests = 0;

private:
    bool servicesEnabled_ = true;
    LocationAuth status_ = LocationAuth::notDetermined;
    std::vector<std::function<void()>> refreshes_;
};

}  // namespace kestrovan
