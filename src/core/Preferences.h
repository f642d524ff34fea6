#pragma once

#include "base/JsonFwd.h"
#include "core/Identifiers.h"

namespace kestrovan {

/// The player's automation switches.
struct Preferences {
    /// Equip better drops without asking.
    bool autoEquip = false;
    /// Buy forge levels whenever gold allows.
    bool autoForge = true;
    /// Answer level-up offers automatically.
    bool autoChoose = false;
    /// How automatic picks are ranked.
    AutoChooseProfile autoChooseProfile = AutoChooseProfile::classFirst;
    /// Start boss fights without asking.
    bool autoFightBoss = false;
    /// Rebirth without asking once the run has stalled and a rebirth pays enough runes.
    bool autoRebirth = false;

    bool operator==(const Preferences&) const = default;
};

/// JSON object with the six members, all required.
Json toJson(const Preferences& preferences);
Preferences readPreferences(const Json& json);

}  // namespace kestrovan
