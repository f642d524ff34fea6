#pragma once

// The maker's pages the edition links to.

#include <optional>
#include <string>

namespace kestrovan {

struct SystemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    friend bool operator==(const SystemVersion&, const SystemVersion&) = default;
};

// The running kernel's version from its release text ("6.1.0-13-amd64"
// gives 6.1.0); missing numbers count as 0.
SystemVersion runningSystemVersion();
SystemVersion parseSystemVersion(const std::string& release);

namespace DirectLinks {

// The feedback page, with the program's version ("v", when given, even
// empty) and the system's version ("os": major.minor, and .patch unless it is
// 0) as query items, in that order, percent-encoded.
std::string feedback(const std::optional<std::string>& appVersion, SystemVersion os);

}  // namespace DirectLinks
}  // namespace kestrovan
