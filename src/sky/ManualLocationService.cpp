#include "sky/ManualLocationService.h"

#include <utility>

namespace kestrovan {

std::size_t ManualLocationService::completeRefreshes() {
    auto waiting = std::exchange(refreshes_, {});
    servicesEnabled_ = systemEnabled;
    for (auto& done : waiting) {
        done();
    }
    return waiting.size();
}

// Each callback runs from a copy: the listener may replace it while it runs.
void ManualLocationService::changeAuthorization(LocationAuth status) {
    status_ = status;
    auto callback = onAuthorizationChange;
    callback();
}

void ManualLocationService::deliver(SkyCoordinate coordinate) {
    auto callback = onLocation;
    callback(coordinate);
}

void ManualLocationService::fail() {
    auto callback = onFailure;
    callback();
}

}  // namespace kestrovan
