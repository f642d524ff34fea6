/*
 * Clears the started flag under the lock before calling the scope, so of several stop() calls, the
 * destructor's among them, just one ends the access.
 */
#include "agents/GrantAccess.h"

namespace kestrovan {

GrantAccess::GrantAccess(std::filesystem::path url, std::shared_ptr<SecurityScope> scope, bool started)
    : url_(std::move(url)), scope_(std::move(scope)), started_(started) {}

GrantAccess::~GrantAccess() {
    stop();
}

void GrantAccess::stop() {
    bool wasStarted = false;
    {
        std::lock_guard lock(mutex_);
        wasStarted = started_;
        started_ = false;
    }
    if (wasStarted) {
        scope_->stopAccessing(url_);
    }
}

}  // namespace kestrovan
