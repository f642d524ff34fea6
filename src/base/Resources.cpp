/*
 * Finds the resource folder by trying three places in order, afresh on each call. Filesystem
 * errors go into an error code, so a failed check moves on to the next place and does not throw.
 */
#include "base/Resources.h"

#include <cstdlib>
#include <system_error>

#ifndef KESTROVAN_RESOURCE_DIR
#error "KESTROVAN_RESOURCE_DIR must name the source tree's resource folder"
#endif

namespace kestrovan {

std::filesystem::path resourceRoot() {
    std::error_code error;
    if (const char* chosen = std::getenv("KESTROVAN_RESOURCES"); chosen != nullptr && *chosen != '\0') {
        const std::filesystem::path path(chosen);
        if (path.is_absolute() && std::filesystem::is_directory(path, error)) {
            return path;
        }
    }
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        // Drops the program's name and its folder: /usr/bin/game gives
        // /usr/share/kestrovan/resources.
        const auto installed = program.parent_path().parent_path() / "share" / "kestrovan" / "resources";
        if (std::filesystem::is_directory(installed, error)) {
            return installed;
        }
    }
    // The last resort is returned without checking that it exists.
    return std::filesystem::path(KESTROVAN_RESOURCE_DIR);
}

std::optional<std::filesystem::path> resourceFile(const std::filesystem::path& relative) {
    std::filesystem::path path = resourceRoot() / relative;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    return path;
}

}  // namespace kestrovan
