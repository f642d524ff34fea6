/*
 * Turns a folder into JSON bytes holding its absolute path, device and inode, and turns such bytes
 * back into a path. Both directions take the identity from the same helper, so the recorded
 * numbers and the current ones can be compared directly. Bad input and missing folders are
 * reported as BookmarkError.
 */
#include "platform/FolderBookmark.h"

#include "base/JsonCodec.h"

#include <sys/stat.h>

namespace kestrovan {

namespace fs = std::filesystem;

namespace {

struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// Follows symbolic links, as stat does, so a link to a folder counts as that folder. isDirectory
// is written only on success, so callers set it to false first.
std::optional<Identity> identityOf(const fs::path& path, bool& isDirectory) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    isDirectory = S_ISDIR(info.st_mode);
    return Identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

Bytes makeFolderBookmark(const fs::path& folder) {
    std::error_code error;
    const auto absolute = fs::absolute(folder, error).lexically_normal();
    bool isDirectory = false;
    const auto identity = error ? std::nullopt : identityOf(absolute, isDirectory);
    if (!identity || !isDirectory) {
        throw BookmarkError("not a folder: " + folder.string());
    }
    const Json bookmark{{"path", absolute.string()}, {"device", identity->device}, {"inode", identity->inode}};
    const std::string text = bookmark.dump();
    return Bytes(text.begin(), text.end());
}

ResolvedFolder resolveFolderBookmark(const Bytes& bookmark) {
    fs::path path;
    Identity recorded;
    try {
        const Json json = Json::parse(bookmark.begin(), bookmark.end());
        path = readString(requiredMember(json, "path"));
        recorded.device = readUInt64(requiredMember(json, "device"));
        recorded.inode = readUInt64(requiredMember(json, "inode"));
    } catch (const std::exception&) {
        throw BookmarkError("not a folder bookmark");
    }
    if (!path.is_absolute()) {
        throw BookmarkError("not a folder bookmark");
    }
    bool isDirectory = false;
    const auto now = identityOf(path, isDirectory);
    if (!now) {
        throw BookmarkError("the bookmarked folder is gone: " + path.string());
    }
    // Both numbers must match, because an inode number is unique only within its device: recorded
    // 5/100 and found 6/100 is stale.
    const bool same = now->device == recorded.device && now->inode == recorded.inode;
    return ResolvedFolder{path, !same};
}

}  // namespace kestrovan
