#pragma once

// The small values the panel state holds for the screens around it: the
// Settings pages, the sky status, connection notices, gear hovers and the
// land switch the panel's scene plays.

#include "app/LandTracker.h"
#include "backdrop/LandStill.h"
#include "core/Identifiers.h"
#include "viewdata/SettingsPages.h"
#include "viewdata/SkySettings.h"
#include "viewdata/SpiritsSettings.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <QtCore/QUrl>

namespace kestrovan {

// An extra Settings page: its title and the QML component that draws it.
struct SettingsExtraSection {
    std::string title;
    QUrl content;
};

// The gear card shown as hovered: a slot's card or a backpack cell.
struct GearHover : std::variant<Slot, std::int64_t> {
    using variant::variant;
};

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
