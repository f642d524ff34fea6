#pragma once

// The dialog in which the user chooses where to save a file. The desktop
// shell supplies the real one; in tests it is a plain function.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kestrovan {

struct SavePanelRequest {
    // The folder the dialog lists first (the home folder when it is missing).
    std::filesystem::path startDirectory;
    std::string fileName;  // offered in the name field
    std::string title;
    std::string prompt;      // title of the confirm button
    std::string nameFilter;  // e.g. "PNG (*.png)"
    std::string suffix;      // added to a name typed without one, e.g. "png"

    bool operator==(const SavePanelRequest&) const = default;
};

// Runs the dialog modally on the main thread (it asks before replacing a
// file) and returns the chosen file, or nothing when the user cancels.
using SavePanel = std::function<std::optional<std::filesystem::path>(const SavePanelRequest&)>;

}  // namespace kestrovan
