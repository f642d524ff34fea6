#pragma once

// The small values the panel state holds for the screens around it: the
// Settings pages, the sky status, connection notices, gear hovers and the
// land switch the panel's scene plays.

#include "app/LandTracker.h"
#include "app/PanelLandChange.h"
#include "backdrop/LandStill.h"
#include "core/Identifiers.h"
#include "viewdata/GearModel.h"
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

}  // namespace kestrovan
