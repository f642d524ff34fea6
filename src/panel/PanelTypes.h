#pragma once

// The small values the panel state holds for the screens around it: the
// Settings pages, the sky status, connection notices, gear hovers and the
// land switch the panel's scene plays.

#include "agents/ConnectResult.h"
#include "app/LandTracker.h"
#include "app/PanelLandChange.h"
#include "backdrop/LandStill.h"
#include "core/Identifiers.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <QtCore/QUrl>

namespace kestrovan {

enum class SettingsSection { game, display };

// An extra Settings page: its title and the QML component that draws it.
struct SettingsExtraSection {
    std::string title;
    QUrl content;
};

enum class SkyButton { update, useLocation, openSettings };

struct SkyStatus {
    std::string text;
    SkyButton button = SkyButton::update;
    friend bool operator==(const SkyStatus&, const SkyStatus&) = default;
};

namespace spirit_notice {
struct WrongFolder {
    std::string expected;
    bool operator==(const WrongFolder&) const = default;
};
struct Failed {
    bool operator==(const Failed&) const = default;
};
}  // namespace spirit_notice

// A connection problem shown under an agent's row.
struct SpiritNotice : std::variant<spirit_notice::WrongFolder, spirit_notice::Failed> {
    using variant::variant;
};

// The notice after a connection attempt, given the one before: none after a
// connection or for an agent without a reader, the old one after a cancel.
std::optional<SpiritNotice> noticeAfter(const ConnectResult& result, const std::optional<SpiritNotice>& previous);

// The gear card shown as hovered: a slot's card or a backpack cell.
struct GearHover : std::variant<Slot, std::int64_t> {
    using variant::variant;
};

}  // namespace kestrovan
