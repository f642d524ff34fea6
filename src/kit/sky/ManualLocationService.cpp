/*
 * Completes refreshes and changes the authorization on demand, running the callbacks inside the
 * call.
 */
#include "kit/sky/ManualLocationService.h"

#include <utility>

namespace kestrovan {

std::size_t ManualLocationService::completeRefreshes() {
    // Emptied first, so whatever a callback adds to refreshes_ waits for the next call.
    auto waiting = std::exchange(refreshes_, {});
    servicesEnabled_ = systemEnabled;
    for (auto& done : waiting) {
        done();
    }
    return waiting.size();
}

void ManualLocationService::changeAuthorization(LocationAuth status) {
    status_ = status;
    onAuthorizationChange();
}

}  // namespace kestrovan
