#pragma once

// The save envelope: everything the game keeps in save.json.

#include "base/JsonFwd.h"
#include "core/GameState.h"
#include "core/IsoDate.h"
#include "core/ManaLedger.h"
#include "core/RestLedger.h"

#include <cstdint>
#include <map>
#include <string>

namespace kestrovan {

struct SaveFile {
    static constexpr std::int64_t currentVersion = 7;

    std::int64_t version = currentVersion;
    Date savedAt;
    GameState game;
    RestLedger rest;
    // The end date of each finished run, by run number.
    std::map<std::int64_t, Date> runEndDates;
    // Per hero class raw value: the colour chosen for each region of the hero's look.
    std::map<std::string, std::map<std::string, std::string>> appearance;
    ManaLedger mana;

    // A save of the current version.
    SaveFile(Date savedAt, GameState game, RestLedger rest, std::map<std::int64_t, Date> runEndDates,
             std::map<std::string, std::map<std::string, std::string>> appearance = {}, ManaLedger mana = {});

    bool operator==(const SaveFile&) const = default;
};

// One object: "version", "savedAt", "game", "rest", "runEndDates" (keys are
// run numbers in decimal), "appearance" and "mana". Writing throws JsonError
// for a number that is not finite or a date without a four-digit year.
// Reading throws JsonError when a required member is missing or damaged; a
// damaged "appearance" or "mana" only falls back to empty.
Json toJson(const SaveFile& file);
SaveFile readSaveFile(const Json& json);

}  // namespace kestrovan
