#pragma once

// Saves, dates and a save folder that can be made to refuse writes, for the
// game loop tests.

#include "core/SaveFile.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>

namespace kestrovan::fixtures {

inline constexpr std::int64_t baseTime = 1797174483;  // 2026-12-13T15:08:03Z

inline Date at(std::int64_t seconds) {
    return Date{std::chrono::seconds{seconds}};
}

inline SaveFile saveOf(GameState game, double rest = 0, ManaLedger mana = {}) {
    return SaveFile(at(baseTime), std::move(game), RestLedger(rest), {}, {}, std::move(mana));
}

// A save folder under a temporary folder. While broken, a plain file stands
// where the folder should be, so every write fails (also for root).
class SaveFolder {
public:
    SaveFolder() : path_(temp_.path() / "saves") {}
    const std::filesystem::path& path() const { return path_; }

    void breakWrites() {
        std::filesystem::remove_all(path_);
        std::ofstream(path_) << "in the way";
    }
    void mendWrites() {
        std::filesystem::remove(path_);
        std::filesystem::create_directories(path_);
    }

private:
    testing::TempFolder temp_;
    std::filesystem::path path_;
};

}  // namespace kestrovan::fixtures
