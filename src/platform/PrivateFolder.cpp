/*
 * Makes a folder closed to other users and clears plain files out of one. Creation tries the
 * runtime folder first and falls back to a fresh temporary folder on any error there. Checks and
 * changes go through open descriptors where possible, so swapping a path midway cannot redirect
 * them. The output path is assigned only as the last step of a success.
 */
#include "platform/PrivateFolder.h"

#include "base/FileDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace kestrovan {

namespace {

// Must run right after the failing call, before another call can overwrite errno.
std::error_code lastError() {
    return {errno, std::generic_category()};
}

// Owned by this process's user and closed to group and others.
bool isPrivate(const struct stat& status) {
    return status.st_uid == ::geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// Accepts a single path component only, so a name cannot lead out of its folder; an embedded NUL
// would cut the name short in the C calls.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// An unset, empty or relative value gives an empty path, which callers treat as absent.
std::filesystem::path absoluteFromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr) {
        return {};
    }
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

// `<runtime>/<name>`, made or checked inside the opened runtime folder so that
// no step resolves the path twice.
std::error_code runtimeFolder(const std::filesystem::path& runtime, const std::string& name,
                              std::filesystem::path& folder) {
    if (runtime.empty() || !runtime.is_absolute()) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    const FileDescriptor parent(::open(runtime.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (parent.get() < 0 || ::fstat(parent.get(), &status) != 0) {
        return lastError();
    }
    // Checked before anything is created: in a parent open to others, another user could replace
    // the entry.
    if (!isPrivate(status)) {
        return std::make_error_code(std::errc::permission_denied);
    }
    // An existing entry is no error yet; the open and the owner check below decide whether it can
    // be used.
    if (::mkdirat(parent.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
        return lastError();
    }
    // A link, a file or anything but a folder at the name fails here.
    const FileDescriptor own(::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (own.get() < 0 || ::fstat(own.get(), &status) != 0) {
        return lastError();
    }
    if (status.st_uid != ::geteuid()) {
        return std::make_error_code(std::errc::permission_denied);
    }
    // Compares the special bits too, so 0755 and 01700 are both reset to 0700. It also repairs a
    // new folder whose mode the umask narrowed. Using the descriptor changes the very folder that
    // was checked.
    if ((status.st_mode & 07777) != 0700 && ::fchmod(own.get(), 0700) != 0) {
        return lastError();
    }
    folder = runtime / name;
    return {};
}

std::error_code temporaryFolder(const std::filesystem::path& temporary, const std::string& name,
                                std::filesystem::path& folder) {
    if (temporary.empty() || !temporary.is_absolute()) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    // mkdtemp makes the folder under a fresh name, exclusively and with mode 0700.
    std::string pattern = (temporary / (name + "-XXXXXX")).string();
    // Replaces the six X characters in the string itself, so afterwards it holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return lastError();
    }
    folder = pattern;
    return {};
}

}  // namespace

PrivateFolderPlaces PrivateFolderPlaces::fromEnvironment() {
    PrivateFolderPlaces places;
    places.runtime = absoluteFromEnvironment("XDG_RUNTIME_DIR");
    places.temporary = absoluteFromEnvironment("TMPDIR");
    if (places.temporary.empty()) {
        places.temporary = "/tmp";
    }
    return places;
}

std::error_code makePrivateFolder(std::string_view name, const PrivateFolderPlaces& places,
                                  std::filesystem::path& folder) {
    if (!isPlainName(name)) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    const std::string plain(name);
    // A false error code means success; the runtime error is dropped and only the temporary
    // folder's error can reach the caller.
    if (!runtimeFolder(places.runtime, plain, folder)) {
        return {};
    }
    return temporaryFolder(places.temporary, plain, folder);
}

std::size_t sweepFolder(const std::filesystem::path& folder, const std::function<bool(std::string_view)>& matches) {
    // O_NOFOLLOW refuses a link only as the last component; links earlier in the path are still
    // followed.
    FileDescriptor handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (handle.get() < 0) {
        return 0;
    }
    // The listing reads its own copy of the descriptor; removals go through ours.
    FileDescriptor copy(::fcntl(handle.get(), F_DUPFD_CLOEXEC, 0));
    DIR* listing = copy.get() < 0 ? nullptr : ::fdopendir(copy.get());
    if (listing == nullptr) {
        return 0;
    }
    // Released only after fdopendir succeeded, because until then the descriptor is still ours to
    // close.
    copy.release();  // closedir closes it
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        // Skips "." and ".." before the caller's test sees them.
        if (!isPlainName(name) || !matches(name)) {
            continue;
        }
        struct stat status {};
        if (::fstatat(handle.get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) {
            continue;
        }
        // With flags 0 this never removes a folder, even if one took the name since the check, and
        // a link put there would itself be removed, not its target.
        if (::unlinkat(handle.get(), entry->d_name, 0) == 0) {
            ++removed;
        }
    }
    ::closedir(listing);
    return removed;
}

}  // namespace kestrovan
