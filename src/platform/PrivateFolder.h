#pragma once

// A folder for the program's short-lived files (share cards, downloads) that
// only the current user can enter. Nothing is ever written under a guessable
// name in a folder other users share, and clearing it out removes plain files
// by name only: never through a link, never below a sub-folder.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace kestrovan {

// Where a private folder may be made.
struct PrivateFolderPlaces {
    // The session's runtime folder ($XDG_RUNTIME_DIR); empty when there is none.
    std::filesystem::path runtime;
    // The temporary location ($TMPDIR when it is absolute, else /tmp).
    std::filesystem::path temporary;

    static PrivateFolderPlaces fromEnvironment();
};

// Gives `folder` a folder owned by the user with mode 0700, named after
// `name` (a plain file name):
// - `<runtime>/<name>` when the runtime folder is the user's own and closed to
//   others. It is made when missing; an existing one is used only when it is a
//   real folder (not a link) owned by the user, and is closed to others again
//   (mode 0700) when its mode had opened it up.
// - otherwise, also when the runtime place is refused, a new
//   `<temporary>/<name>-XXXXXX` made with mkdtemp.
// Fails when neither place gives such a folder; `folder` is then left as it was.
std::error_code makePrivateFolder(std::string_view name, const PrivateFolderPlaces& places,
                                  std::filesystem::path& folder);

// Removes from `folder` every regular file whose name `matches` accepts; the
// entries are looked at without following links, so links, folders and
// anything else stay, and nothing below a sub-folder is touched. A missing or
// unreadable folder, or a folder given as a link, is left alone; a file that
// cannot be removed is skipped. Returns how many files went.
std::size_t sweepFolder(const std::filesystem::path& folder, const std::function<bool(std::string_view)>& matches);

}  // namespace kestrovan
