#pragma once

// The status-bar pictures: each icon is a rectangle cut from the first frame
// of one of the game's sprite animations, leaving out some of its art keys,
// and trimmed to its ink.

#include "hibit/ArtFile.h"
#include "hibit/ArtLibrary.h"
#include "placement/StatusIcon.h"

#include <string_view>
#include <vector>

namespace kestrovan {

struct StatusIconCut {
    // A half-open range of frame rows or columns.
    struct Span {
        int lower = 0;
        int upper = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };

    std::string_view sprite;
    std::string_view animation;
    // Row 0 is the top.
    Span rows;
    // Column 0 is the left.
    Span columns;
    // The art keys whose pixels stay out of the picture.
    std::string_view clear;

    friend bool operator==(const StatusIconCut&, const StatusIconCut&) = default;
};

// The rows of a picture from the top, all of one length; true is ink.
using StatusIconMask = std::vector<std::vector<bool>>;

// How the icon is cut.
StatusIconCut cut(StatusIcon icon);

// The icon cut from the first frame of its animation as the library gives it
// (the library's silhouette when the sprite is missing).
StatusIconMask mask(StatusIcon icon, ArtLibrary& library);

// The cut applied to the first frame of `animation`: a pixel is ink when the
// frame has it and its key is neither "." nor cleared. The grid is trimmed to
// the bounding box of its ink; without ink, or without frames, the mask is
// empty.
StatusIconMask mask(const StatusIconCut& cut, const ArtAnimation& animation);

}  // namespace kestrovan
