#pragma once

// The program's icon for launchers and menus: the mage on the panel's dark
// tile. Large icons show the whole idle mage at a whole-number scale; the
// small ones, where a full figure would be a smudge, show its hat and face.

#include "hibit/ArtLibrary.h"
#include "raster/Image.h"

#include <array>

namespace kestrovan {

// The sizes the icon theme gets, in pixels.
inline constexpr std::array<int, 8> appIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

// The icon at `size` x `size` pixels (at least 16), drawn from the library's
// art; the figure falls back to the library's silhouette when its art is missing.
raster::ImageRef appIcon(int size, ArtLibrary& library);

}  // namespace kestrovan
