#include "agents/SystemSecurityScope.h"

#include "platform/FolderBookmark.h"

namespace kestrovan {

Bytes SystemSecurityScope::bookmarkData(const std::filesystem::path& folder) const {
    return makeFolderBookmark(folder);
}

ResolvedBookmark SystemSecurityScope::resolve(const Bytes& bookmark) const {
    const auto resolved = resolveFolderBookmark(bookmark);
    return ResolvedBookmark{resolved.path, resolved.isStale};
}

}  // namespace kestrovan
