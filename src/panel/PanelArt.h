#pragma once

// The panel's still pictures of the game's sprites: the idle pose of a sprite
// baked once by the art library, cropped to its visible pixels (outline
// included), with the matching cut of its glow; hero busts, boss heads, the
// evolution star and the status-icon pictures. Every result is kept: the
// portraits and busts under one colour look per sprite (a new look replaces
// the old), the rest for good. All crops are in art pixels.
//
// Used on the main thread only, like the art library it reads.

#include "core/Identifiers.h"
#include "hibit/ArtFile.h"
#include "hibit/ArtLibrary.h"
#include "hibit/HeroLook.h"
#include "hibit/PixelBuffer.h"
#include "panel/PanelLayout.h"
#include "placement/StatusIcon.h"
#include "raster/Image.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan {

struct Portrait {
    raster::ImageRef image;
    // The same cut of the frame's glow, reaching glowPadding pixels beyond
    // `image` on every side; null when the frame has none.
    raster::ImageRef glow;
    int glowPadding = 4;
};

// The part of `image` inside `rect` (the rectangle is first cut to the
// image's bounds); null when nothing of it is left.
raster::ImageRef cropImage(const raster::ImageRef& image, PixelRect rect);

class PanelArt {
public:
    static constexpr int bustRows = 16;
    static constexpr int bossHeadSize = 24;
    static constexpr PixelRect kingHeadRect{0, 2, 24, 24};
    static constexpr PixelRect trollHeadRect{0, 0, 24, 24};
    static constexpr PixelRect octopusHeadRect{8, 2, 24, 24};
    static constexpr PixelRect lichHeadRect{2, 0, 24, 24};

    explicit PanelArt(ArtLibrary& library) : library_(library) {}
    PanelArt(const PanelArt&) = delete;
    PanelArt& operator=(const PanelArt&) = delete;

    ArtLibrary& library() const { return library_; }

    // The sprite's first idle frame under `remap`, cropped to its visible
    // pixels; the whole frame when nothing in it is visible.
    Portrait portrait(const std::string& sprite, const ArtRemap& remap = {});
    // A hero class in its saved look (completed against the game, when there is one).
    Portrait hero(HeroClass heroClass, const Appearance& appearance, const GameState* state);
    // The top rows of the hero's portrait.
    Portrait bust(HeroClass heroClass, const Appearance& appearance, const GameState* state);
    Portrait boss(BossKind kind);
    Portrait bossHead(BossKind kind);
    // The head box inside the boss's portrait.
    PixelRect headRect(BossKind kind);
    raster::ImageRef item(Slot slot, std::int64_t typeIndex);
    const raster::ImageRef& star();
    // The status icon's mask as a picture (null for an empty mask).
    const raster::ImageRef& statusIcon(StatusIcon icon);

    // How many looks of `sprite` the portrait cache holds (0 or 1).
    std::size_t cachedLooks(const std::string& sprite) const { return portraits_.count(sprite); }

    // The idle animations the panel crops, "<sprite>.idle": heroes, bosses,
    // the monsters the grimoire lists, then the items (weapons, armour, amulets).
    static const std::vector<std::string>& requiredFiles();
    static std::string itemSprite(Slot slot, std::int64_t typeIndex);
    // 2 when a width x height picture fits the box at double size, else 1.
    static int wholeScale(int width, int height, PanelSize box);

    // The span of the walking tower's eyes in portrait columns, if its art has any.
    std::optional<std::pair<int, int>> towerEyeColumns();

private:
    struct Look {
        ArtRemap remap;
        Portrait portrait;
    };

    ArtLibrary& library_;
    std::map<std::string, Look> portraits_;
    std::map<std::string, Look> busts_;
    std::map<BossKind, Portrait> bossHeads_;
    std::map<std::string, raster::ImageRef> items_;
    std::map<StatusIcon, raster::ImageRef> statusIcons_;
};

}  // namespace kestrovan
