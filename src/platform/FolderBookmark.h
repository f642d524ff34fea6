#pragma once

// A plain bookmark of a folder: its absolute path and its identity (device
// and inode number) when the bookmark was made. Resolving finds the folder at
// the path again; the bookmark is stale when another folder now stands there.

#include "platform/UserDefaults.h"

#include <filesystem>
#include <stdexcept>

namespace kestrovan {

class BookmarkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ResolvedFolder {
    std::filesystem::path path;
    bool isStale = false;

    bool operator==(const ResolvedFolder&) const = default;
};

// The bookmark bytes of an existing folder; throws BookmarkError when the
// path is not a folder.
Bytes makeFolderBookmark(const std::filesystem::path& folder);

// The folder a bookmark points to; throws BookmarkError when the bytes are no
// bookmark or nothing is at the recorded path any more.
ResolvedFolder resolveFolderBookmark(const Bytes& bookmark);

}  // namespace kestrovan
