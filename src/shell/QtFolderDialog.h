#pragma once

// The folder dialog of an agent grant: Qt's own directory dialog, modal, on
// top, starting in the suggested folder (or the home folder when that does
// not exist), showing hidden folders when asked (an agent's folder is one).
// Only folders can be chosen. Main thread; returns once the user has chosen
// or cancelled.

#include "platform/FolderPanel.h"

#include <filesystem>
#include <functional>
#include <optional>

class QFileDialog;

namespace kestrovan {

// `shown` sees the dialog once it is up, before the user acts (tests answer it there).
std::optional<std::filesystem::path> runFolderDialog(const FolderPanelRequest& request,
                                                     const std::function<void(QFileDialog&)>& shown = {});

// The FolderPanel the agent grants show.
FolderPanel qtFolderPanel();

}  // namespace kestrovan
