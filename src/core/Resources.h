#pragma once

#include <filesystem>

namespace kestrovan {

// The folder of the program's resource files (catalogs, art, palettes):
// $KESTROVAN_RESOURCES when it names an absolute folder, else the installed
// share/kestrovan/resources beside the program's prefix, else the source
// tree's resources folder the program was built from.
std::filesystem::path resourceRoot();

}  // namespace kestrovan
