/*
 * Cuts and caches the still pictures the panel shows. portrait is the base: it takes a sprite's
 * first idle frame, trims it to its visible pixels and remembers the result, and busts, boss heads
 * and items are made from what it returns. A glow picture starts glowPadding pixels up and left of
 * its image, so the same x and y serve for both cuts and only the glow's size grows, by twice the
 * padding. Where a cut leaves nothing, the larger picture is used instead.
 */
#include "panel/PanelArt.h"

#include "app/StatusIconArt.h"
#include "app/StatusMenu.h"
#include "base/Enum.h"
#include "core/Item.h"
#include "hibit/EffectArt.h"
#include "scene/MonsterArt.h"
#include "text/GameText.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kestrovan {

namespace {

// Right and bottom edges are exclusive, so rectangles that merely touch have no overlap. For
// example {2, 0, 24, 24} against a 20 x 30 picture gives {2, 0, 18, 24}.
PixelRect intersect(PixelRect a, PixelRect b) {
    const long left = std::max<long>(a.x, b.x);
    const long top = std::max<long>(a.y, b.y);
    const long right = std::min<long>(static_cast<long>(a.x) + a.width, static_cast<long>(b.x) + b.width);
    const long bottom = std::min<long>(static_cast<long>(a.y) + a.height, static_cast<long>(b.y) + b.height);
    if (right <= left || bottom <= top) {
        return {};
    }
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

}  // namespace

raster::ImageRef cropImage(const raster::ImageRef& image, PixelRect rect) {
    if (!image) {
        return nullptr;
    }
    const PixelRect cut = intersect(rect, {0, 0, image->width(), image->height()});
    if (cut.width <= 0 || cut.height <= 0) {
        return nullptr;
    }
    // A cut that covers the whole picture returns the same shared image and copies no pixels.
    if (cut == PixelRect{0, 0, image->width(), image->height()}) {
        return image;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(cut.width) * static_cast<std::size_t>(cut.height) * 4);
    for (int y = cut.y; y < cut.y + cut.height; ++y) {
        // Each pixel takes four bytes, so both the column offset and the row length are multiplied
        // by 4.
        const std::uint8_t* row = image->row(y) + static_cast<std::size_t>(cut.x) * 4;
        bytes.insert(bytes.end(), row, row + static_cast<std::size_t>(cut.width) * 4);
    }
    return raster::Image::makeComposed(cut.width, cut.height, std::move(bytes));
}

Portrait PanelArt::portrait(const std::string& sprite, const ArtRemap& remap) {
    const auto found = portraits_.find(sprite);
    // The sprite name alone is not enough: an entry made under another remap is a miss and is
    // overwritten below.
    if (found != portraits_.end() && found->second.remap == remap) {
        return found->second.portrait;
    }
    const BakedFrameRef frame = library_.frame(sprite, "idle", 0, remap, std::nullopt);
    // Starts as the uncropped frame, which is what remains if no pixel is opaque or the crop comes
    // back null.
    Portrait portrait{frame->image, frame->glow, 4};
    if (const auto bounds = frame->pixels.opaqueBounds()) {
        if (auto image = cropImage(frame->image, *bounds)) {
            portrait.image = std::move(image);
            // The 8 is the padding of 4 on both sides. Visible bounds {3, 2, 20, 24} cut the glow
            // at {3, 2, 28, 32}.
            portrait.glow = cropImage(frame->glow, {bounds->x, bounds->y, bounds->width + 8, bounds->height + 8});
        }
    }
    // One look per sprite: the one asked for last.
    Look& look = portraits_[sprite];
    look = Look{remap, std::move(portrait)};
    return look.portrait;
}

Portrait PanelArt::hero(HeroClass heroClass, const Appearance& appearance, const GameState* state) {
    return portrait(std::string(rawValue(heroClass)), HeroLook::remap(heroClass, appearance, state));
}

Portrait PanelArt::bust(HeroClass heroClass, const Appearance& appearance, const GameState* state) {
    const ArtRemap remap = HeroLook::remap(heroClass, appearance, state);
    const std::string sprite(rawValue(heroClass));
    const auto found = busts_.find(sprite);
    if (found != busts_.end() && found->second.remap == remap) {
        return found->second.portrait;
    }
    const Portrait whole = portrait(sprite, remap);
    // A portrait shorter than bustRows is used at its full height.
    const int rows = std::min(whole.image->height(), bustRows);
    Portrait bust{cropImage(whole.image, {0, 0, whole.image->width(), rows}), nullptr, whole.glowPadding};
    if (!bust.image) {
        bust.image = whole.image;
    }
    if (whole.glow) {
        // Reaches past the bust's last row by the padding, so the lower part of this glow comes
        // from body rows that the bust itself leaves out.
        bust.glow =
            cropImage(whole.glow, {0, 0, whole.image->width() + 2 * whole.glowPadding, rows + 2 * whole.glowPadding});
    }
    Look& look = busts_[sprite];
    look = Look{remap, std::move(bust)};
    return look.portrait;
}

Portrait PanelArt::boss(BossKind kind) {
    return portrait(std::string(art(kind)));
}

std::optional<std::pair<int, int>> PanelArt::towerEyeColumns() {
    // Uses the empty remap, as boss() does, so these bounds are the ones the tower's portrait was
    // cropped to and the columns fit that picture.
    const BakedFrameRef frame = library_.frame("tower", "idle", 0, {}, std::nullopt);
    const auto bounds = frame->pixels.opaqueBounds();
    if (!bounds) {
        return std::nullopt;
    }
    const ArtAnimation& animation = library_.animation("tower", "idle");
    if (animation.frames.empty()) {
        return std::nullopt;
    }
    std::optional<std::pair<int, int>> columns;
    // Scans the art's letters, not the baked pixels, and keeps the leftmost and rightmost 'K' or
    // 'k' over all rows of the first frame.
    for (const std::string& row : animation.frames.front().rows) {
        // The cap keeps the column within int, including the + 1 added at the end.
        for (std::size_t c = 0; c < row.size() && c < static_cast<std::size_t>(INT_MAX / 2); ++c) {
            if (row[c] == 'K' || row[c] == 'k') {
                const int column = static_cast<int>(c);
                columns = columns ? std::pair{std::min(columns->first, column), std::max(columns->second, column)}
                                  : std::pair{column, column};
            }
        }
    }
    // With eyes in art columns 10 to 15 and bounds starting at x 3, the result is 8 to 13.
    if (!columns) {
        return std::nullopt;
    }
    // Art column c is baked column c + 1 (the outline); the portrait starts at the bounds.
    return std::pair{columns->first + 1 - bounds->x, columns->second + 1 - bounds->x};
}

PixelRect PanelArt::headRect(BossKind kind) {
    const Portrait& whole = boss(kind);
    const int w = whole.image->width();
    const int h = whole.image->height();
    const int cw = std::min(w, bossHeadSize);
    const int ch = std::min(h, bossHeadSize);
    const PixelRect bounds{0, 0, w, h};
    switch (kind) {
        case BossKind::walkingTower: {
            // Centres the box on the eyes and keeps it inside the picture. For eyes at 18 to 23 in
            // a portrait 40 wide, the middle is 20 and x is 20 - 12 = 8, with 16 the largest x
            // allowed. Without eyes the span is the full width, which centres the box on the
            // portrait.
            const auto [lo, hi] = towerEyeColumns().value_or(std::pair{0, w - 1});
            int x = (lo + hi) / 2 - cw / 2;
            x = std::max(std::min(x, w - cw), 0);
            return {x, 0, cw, ch};
        }
        case BossKind::bugBoss:
            return {0, 0, cw, ch};
        case BossKind::oldMossback:
            // The fixed boxes are in portrait pixels and are cut to the portrait, so the result
            // can be smaller than 24 x 24.
            return intersect(kingHeadRect, bounds);
        case BossKind::unthawed:
            return intersect(trollHeadRect, bounds);
        case BossKind::undertow:
            return intersect(octopusHeadRect, bounds);
        case BossKind::lichQueen:
            return intersect(lichHeadRect, bounds);
    }
    // Reached only by a value that matches none of the cases.
    return {0, 0, cw, ch};
}

Portrait PanelArt::bossHead(BossKind kind) {
    if (const auto found = bossHeads_.find(kind); found != bossHeads_.end()) {
        return found->second;
    }
    const PixelRect r = headRect(kind);
    const Portrait whole = boss(kind);
    Portrait head{cropImage(whole.image, r), nullptr, whole.glowPadding};
    // An empty head box falls back to the boss's whole portrait.
    if (!head.image || r.width <= 0 || r.height <= 0) {
        head.image = whole.image;
    }
    if (whole.glow) {
        // For the box {8, 2, 24, 24} this cuts {8, 2, 32, 32} from the glow, which covers portrait
        // columns 4 to 35: the head's 8 to 31 and four more on each side.
        head.glow =
            cropImage(whole.glow, {r.x, r.y, r.width + 2 * whole.glowPadding, r.height + 2 * whole.glowPadding});
    }
    return bossHeads_.emplace(kind, std::move(head)).first->second;
}

raster::ImageRef PanelArt::item(Slot slot, std::int64_t typeIndex) {
    // Items are cached among the portraits under the empty remap; items_ holds just the star.
    return portrait(itemSprite(slot, typeIndex)).image;
}

const raster::ImageRef& PanelArt::star() {
    auto found = items_.find("star");
    if (found == items_.end()) {
        raster::ImageRef image = EffectArt::buffer(EffectArt::star(), 1).image();
        if (!image) {
            image = ArtLibrary::silhouetteFrame()->image;
        }
        // The reference returned stays valid as the map grows, since std::map does not move its
        // elements.
        found = items_.emplace("star", std::move(image)).first;
    }
    return found->second;
}

const raster::ImageRef& PanelArt::statusIcon(StatusIcon icon) {
    auto found = statusIcons_.find(icon);
    if (found == statusIcons_.end()) {
        // A null picture is stored too, so an empty mask is worked out once and not at every call.
        found = statusIcons_.emplace(icon, StatusMenu::image(mask(icon, library_))).first;
    }
    return found->second;
}

const std::vector<std::string>& PanelArt::requiredFiles() {
    // Built at the first call and shared afterwards. A slot absent from typeIDs would make `at`
    // throw.
    static const std::vector<std::string> files = [] {
        std::vector<std::string> names;
        for (HeroClass heroClass : allCases<HeroClass>()) {
            names.push_back(std::string(rawValue(heroClass)) + ".idle");
        }
        for (BossKind kind : allCases<BossKind>()) {
            names.push_back(std::string(art(kind)) + ".idle");
        }
        for (MonsterKind kind : GameText::monsterKinds()) {
            names.push_back(std::string(art(kind)) + ".idle");
        }
        for (Slot slot : {Slot::weapon, Slot::armor, Slot::amulet}) {
            for (const std::string& type : Item::typeIDs().at(slot)) {
                names.push_back(type + ".idle");
            }
        }
        return names;
    }();
    return files;
}

std::string PanelArt::itemSprite(Slot slot, std::int64_t typeIndex) {
    return Item::typeID(slot, typeIndex);
}

int PanelArt::wholeScale(int width, int height, PanelSize box) {
    if (width <= 0 || height <= 0) {
        return 1;
    }
    // The tighter direction decides. A 24 x 32 picture in a 100 x 70 box gives min(4.17, 2.19), so
    // 2; in a 100 x 60 box it gives 1. A box smaller than the picture also gives 1, so the picture
    // can then be larger than its box.
    const double s = std::floor(std::min(box.width / width, box.height / height));
    return s >= 2 ? 2 : 1;
}

}  // namespace kestrovan
