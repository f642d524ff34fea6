#pragma once

// What loading the save folder found.

#include "core/SaveFile.h"

#include <cstdint>
#include <filesystem>
#include <variant>
#include <vector>

namespace kestrovan {

namespace load {
// save.json was good, or a good save.json.new was taken in its place.
struct Loaded {
    SaveFile file;
    bool operator==(const Loaded&) const = default;
};
// Both main files were bad or missing; the backup was used.
struct RecoveredFromBackup {
    SaveFile file;
    bool operator==(const RecoveredFromBackup&) const = default;
};
// Nothing was usable; the damaged files were set aside under these names.
struct StartedFresh {
    std::vector<std::filesystem::path> keptAs;
    bool operator==(const StartedFresh&) const = default;
};
// A file consulted on the way was written by a newer version of the game.
struct TooNew {
    std::int64_t version = 0;
    bool operator==(const TooNew&) const = default;
};
// None of the three save files exists.
struct NoSave {
    bool operator==(const NoSave&) const = default;
};
}  // namespace load

struct LoadResult
    : std::variant<load::Loaded, load::RecoveredFromBackup, load::StartedFresh, load::TooNew, load::NoSave> {
    using variant::variant;
};

}  // namespace kestrovan
