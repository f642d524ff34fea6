#pragma once

// One opened agent folder. The access is stopped exactly once: by `stop()` or
// by the end of the object, whichever comes first.

#include "agents/SecurityScope.h"

#include <filesystem>
#include <memory>
#include <mutex>

namespace kestrovan {

class GrantAccess {
public:
    GrantAccess(std::filesystem::path url, std::shared_ptr<SecurityScope> scope, bool started);
    GrantAccess(const GrantAccess&) = delete;
    GrantAccess& operator=(const GrantAccess&) = delete;
    ~GrantAccess();

    const std::filesystem::path& url() const { return url_; }

    // Ends the access if one was started and not yet ended; later calls do
    // nothing. The scope is called outside the lock.
    void stop();

private:
    const std::filesystem::path url_;
    std::shared_ptr<SecurityScope> scope_;
    std::mutex mutex_;
    bool started_;
};

}  // namespace kestrovan
