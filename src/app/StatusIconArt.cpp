/*
 * Turns a status icon into a grid of ink and empty pixels. The icon first picks its cut, a sprite
 * animation with row and column ranges and keys to drop; the library then supplies the animation,
 * and the cut is applied to its first frame. That last step works in two passes, one to find the
 * box around the ink and one to copy it.
 */
#include "app/StatusIconArt.h"

#include <algorithm>
#include <cstddef>

namespace kestrovan {

StatusIconCut cut(StatusIcon icon) {
    switch (icon) {
        case StatusIcon::warrior:
            return {"warrior", "idle", {12, 24}, {11, 25}, "EeSsr"};
        case StatusIcon::mage:
            return {"mage", "idle", {12, 24}, {11, 25}, "EeYy"};
        case StatusIcon::cleric:
            return {"cleric", "attack", {10, 22}, {12, 27}, "Ee"};
        case StatusIcon::sword:
            return {"sword", "idle", {0, 16}, {0, 16}, "a"};
    }
    // Reached only by a value that no case names. The fallback must itself be one of the cases, or
    // this call would repeat without end.
    return cut(statusIconFallback);
}

StatusIconMask mask(StatusIcon icon, ArtLibrary& library) {
    const StatusIconCut how = cut(icon);
    return mask(how, library.animation(how.sprite, how.animation));
}

StatusIconMask mask(const StatusIconCut& cut, const ArtAnimation& animation) {
    if (animation.frames.empty()) {
        return {};
    }
    const std::vector<std::string>& rows = animation.frames.front().rows;
    const auto ink = [&](int r, int c) {
        // A cut may reach past the frame or past a short row; such pixels count as empty.
        if (r < 0 || c < 0 || static_cast<std::size_t>(r) >= rows.size()) {
            return false;
        }
        const std::string& row = rows[static_cast<std::size_t>(r)];
        if (static_cast<std::size_t>(c) >= row.size()) {
            return false;
        }
        const char key = row[static_cast<std::size_t>(c)];
        return key != '.' && cut.clear.find(key) == std::string_view::npos;
    };

    // The bounding box of the ink inside the cut, as half-open ranges.
    int top = cut.rows.upper;
    int bottom = cut.rows.lower;
    int left = cut.columns.upper;
    int right = cut.columns.lower;
    for (int r = cut.rows.lower; r < cut.rows.upper; ++r) {
        for (int c = cut.columns.lower; c < cut.columns.upper; ++c) {
            if (ink(r, c)) {
                top = std::min(top, r);
                bottom = std::max(bottom, r + 1);
                left = std::min(left, c);
                right = std::max(right, c + 1);
            }
        }
    }
    if (top >= bottom) {
        return {};
    }

    StatusIconMask out;
    out.reserve(static_cast<std::size_t>(bottom - top));
    for (int r = top; r < bottom; ++r) {
        auto& line = out.emplace_back();
        line.reserve(static_cast<std::size_t>(right - left));
        for (int c = left; c < right; ++c) {
            // The box can still hold gaps and cleared keys, so each pixel is tested again.
            line.push_back(ink(r, c));
        }
    }
    return out;
}

}  // namespace kestrovan
