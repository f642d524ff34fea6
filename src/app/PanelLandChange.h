#pragma once

#include "app/LandTracker.h"
#include "backdrop/LandStill.h"

#include <memory>

namespace kestrovan {

// A land switch for the panel's scene with the land's baked still. Two are
// equal when their revisions are.
struct PanelLandChange {
    LandChange change;
    std::shared_ptr<const LandStill> still;
    friend bool operator==(const PanelLandChange& a, const PanelLandChange& b) {
        return a.change.revision == b.change.revision;
    }
};

}  // namespace kestrovan
