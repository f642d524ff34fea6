#pragma once

// The notices the user can be shown, each with its text from the interface
// catalog ("ui.message.<case>").

#include "text/Locale.h"
#include "text/TextCatalog.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace kestrovan {

namespace app_message {
// No save file was usable; the damaged ones were set aside under these names.
struct StartedFresh {
    std::vector<std::filesystem::path> keptAs;
    bool operator==(const StartedFresh&) const = default;
};
// The save was written by a newer program, in this save-format version.
struct TooNew {
    std::int64_t version = 0;
    bool operator==(const TooNew&) const = default;
};
struct RecoveredFromBackup {
    bool operator==(const RecoveredFromBackup&) const = default;
};
// Saving has failed repeatedly.
struct WriteFailing {
    bool operator==(const WriteFailing&) const = default;
};
struct NotchAppNote {
    bool operator==(const NotchAppNote&) const = default;
};
struct IslandAppNote {
    bool operator==(const IslandAppNote&) const = default;
};
// The settings file could not be read at all; it was set aside under this
// name and the settings started afresh.
struct SettingsSetAside {
    std::filesystem::path keptAs;
    bool operator==(const SettingsSetAside&) const = default;
};
}  // namespace app_message

struct AppMessage : std::variant<app_message::StartedFresh, app_message::TooNew, app_message::RecoveredFromBackup,
                                 app_message::WriteFailing, app_message::NotchAppNote, app_message::IslandAppNote,
                                 app_message::SettingsSetAside> {
    using variant::variant;

    static AppMessage startedFresh(std::vector<std::filesystem::path> keptAs) {
        return app_message::StartedFresh{std::move(keptAs)};
    }
    static AppMessage tooNew(std::int64_t version) { return app_message::TooNew{version}; }
    static AppMessage recoveredFromBackup() { return app_message::RecoveredFromBackup{}; }
    static AppMessage writeFailing() { return app_message::WriteFailing{}; }
    static AppMessage notchAppNote() { return app_message::NotchAppNote{}; }
    static AppMessage islandAppNote() { return app_message::IslandAppNote{}; }
    static AppMessage settingsSetAside(std::filesystem::path keptAs) {
        return app_message::SettingsSetAside{std::move(keptAs)};
    }

    // "ui.message." and the case name.
    std::string key() const;
    // The text in the user's language; a missing text gives the key.
    std::string text() const;
    std::string text(const TextCatalog& catalog, const Locale& locale) const;
};

}  // namespace kestrovan
