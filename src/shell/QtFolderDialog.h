#pragma once

// The file dialogs the program runs in their own window: the folder dialog of
// an agent grant and the save dialog of a share card. Both are Qt's own
// dialog, the same on every desktop, modal and on top, starting in the
// suggested folder (or the home folder when that does not exist). Main
// thread; each returns once the user has chosen or cancelled.
//
// The folder dialog shows hidden folders when asked (an agent's folder is
// one) and lets only folders be chosen. The save dialog offers the suggested
// name, adds the filter's suffix to a name typed without one and asks before
// replacing a file.

#include "platform/FolderPanel.h"
#include "platform/SavePanel.h"

#include <filesystem>
#include <functional>
#include <optional>

class QFileDialog;

namespace kestrovan {

// `shown` sees the dialog once it is up, before the user acts (tests answer it there).
std::optional<std::filesystem::path> runFolderDialog(const FolderPanelRequest& request,
                                                     const std::function<void(QFileDialog&)>& shown = {});
std::optional<std::filesystem::path> runSaveDialog(const SavePanelRequest& request,
                                                   const std::function<void(QFileDialog&)>& shown = {});

// The FolderPanel the agent grants show.
FolderPanel qtFolderPanel();

}  // namespace kestrovan
