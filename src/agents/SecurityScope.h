#pragma once

// How a granted folder is remembered and reopened: bookmark bytes made from
// the folder, resolved back to it later, and (where the system asks for it)
// an access that must be started before reading and stopped afterwards.

#include "platform/UserDefaults.h"

#include <filesystem>

namespace kestrovan {

struct ResolvedBookmark {
    std::filesystem::path url;  // the folder the bookmark points to now
    bool isStale = false;       // the bookmark should be made again

    bool operator==(const ResolvedBookmark&) const = default;
};

class SecurityScope {
public:
    virtual ~SecurityScope() = default;

    // The bookmark bytes of a folder; throws when none can be made.
    virtual Bytes bookmarkData(const std::filesystem::path& folder) const = 0;
    // The folder behind bookmark bytes; throws when they do not resolve.
    virtual ResolvedBookmark resolve(const Bytes& bookmark) const = 0;
    // Whether a resolved folder is readable only between startAccessing and
    // stopAccessing.
    virtual bool requiresStart() const = 0;
    // True when an access was started (and must later be stopped).
    virtual bool startAccessing(const std::filesystem::path& folder) = 0;
    virtual void stopAccessing(const std::filesystem::path& folder) = 0;
};

}  // namespace kestrovan
