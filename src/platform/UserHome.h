#pragma once

// Where the user's folders are.

#include <filesystem>

namespace kestrovan {

// The home folder of the current user's entry in the user database, looked
// up by the process's user id; when there is none (or it has no home), the
// process's $HOME; empty when neither is known.
std::filesystem::path realHomeDirectory();

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config (the real
// home's when $HOME is unset).
std::filesystem::path configHomeDirectory();

}  // namespace kestrovan
