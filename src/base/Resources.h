#pragma once

#include <filesystem>
#include <optional>

namespace kestrovan {

// The folder of the program's resource files (catalogs, art, palettes):
// $KESTROVAN_RESOURCES when it names an absolute folder, else the installed
// share/kestrovan/resources beside the program's prefix, else the source
// tree's resources folder the program was built from.
std::filesystem::path resourceRoot();

// The file at `relative` below resourceRoot(), when it is a regular file.
std::optional<std::filesystem::path> resourceFile(const std::filesystem::path& relative);

}  // namespace kestrovan
