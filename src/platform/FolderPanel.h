#pragma once

// The dialog in which the user chooses a folder. The desktop shell supplies
// the real one; until then, and in tests, it is a plain function.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kestrovan {

struct FolderPanelRequest {
    std::optional<std::filesystem::path> startDirectory;
    std::string message;
    std::string prompt;  // title of the confirm button
    bool canChooseDirectories = true;
    bool canChooseFiles = false;
    bool allowsMultipleSelection = false;
    bool canCreateDirectories = false;
    bool treatsPackagesAsDirectories = false;
    bool showsHiddenFiles = true;

    bool operator==(const FolderPanelRequest&) const = default;
};

// Brings the application forward, runs the dialog modally on the main thread,
// and returns the chosen folder, or nothing when the user cancels.
using FolderPanel = std::function<std::optional<std::filesystem::path>(const FolderPanelRequest&)>;

}  // namespace kestrovan
