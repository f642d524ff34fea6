#pragma once

// The system's bookmarks. Linux has no scoped access to folders: bookmarks
// are plain (the folder's path and identity), nothing has to be started, and
// no access is ever started.

#include "agents/SecurityScope.h"

namespace kestrovan {

class SystemSecurityScope final : public SecurityScope {
public:
    Bytes bookmarkData(const std::filesystem::path& folder) const override;
    ResolvedBookmark resolve(const Bytes& bookmark) const override;
    bool requiresStart() const override { return false; }
    bool startAccessing(const std::filesystem::path&) override { return false; }
    void stopAccessing(const std::filesystem::path&) override {}
};

}  // namespace kestrovan
