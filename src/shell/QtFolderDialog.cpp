/*
 * Runs Qt's own file dialog for choosing a folder or a place to save, and blocks until the user is
 * done. Each entry point sets the modes and options its request calls for, then prepare() applies
 * what both share and run() shows the dialog and turns the result into a path. No path comes back
 * when the user cancels or nothing is selected.
 */
#include "shell/QtFolderDialog.h"

#include <QtCore/QDir>
#include <QtCore/QMetaObject>
#include <QtCore/QSize>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeView>

#include <system_error>

namespace kestrovan {

namespace {

// After the modes, which reset the confirm button's text.
void prepare(QFileDialog& dialog, const std::optional<std::filesystem::path>& start, const std::string& prompt) {
    if (!prompt.empty()) {
        dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(prompt));
    }
    std::error_code error;
    // With the error code a path that cannot be examined gives false instead of throwing, and the
    // dialog opens in the home directory, as it does for a missing start.
    if (start && std::filesystem::is_directory(*start, error)) {
        dialog.setDirectory(QString::fromStdString(start->string()));
    } else {
        dialog.setDirectory(QDir::home());
    }
    // The detail view's size, type and date columns fit what they show, and
    // the name takes the rest of a roomy window.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        for (int column = 1; column < header->count(); ++column) {
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
    }
    // Takes the larger of each side: a hint of 700 by 500 becomes 760 by 500.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(760, 460)));
    dialog.setWindowModality(Qt::ApplicationModal);
    // Has to come before show(), since changing a window's flags hides a widget that is already
    // visible.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

std::optional<std::filesystem::path> run(QFileDialog& dialog, const std::function<void(QFileDialog&)>& shown) {
    if (shown) {
        // exec() does not return until the dialog closes, so the callback is queued to run inside
        // its event loop, with the dialog on screen. Both references stay valid that long because
        // run() is still waiting.
        QMetaObject::invokeMethod(
            &dialog, [&dialog, &shown] { shown(dialog); }, Qt::QueuedConnection);
    }
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(chosen.front().toStdString());
}

}  // namespace

std::optional<std::filesystem::path> runFolderDialog(const FolderPanelRequest& request,
                                                     const std::function<void(QFileDialog&)>& shown) {
    QFileDialog dialog(nullptr, QString::fromStdString(request.message));
    // The same dialog on every desktop, with hidden folders when asked.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Read-only also rules out renaming and deleting in the dialog, not just new folders.
    dialog.setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
    QDir::Filters filters = QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot;
    if (request.showsHiddenFiles) {
        filters |= QDir::Hidden;
    }
    dialog.setFilter(filters);
    prepare(dialog, request.startDirectory, request.prompt);
    return run(dialog, shown);
}

std::optional<std::filesystem::path> runSaveDialog(const SavePanelRequest& request,
                                                   const std::function<void(QFileDialog&)>& shown) {
    QFileDialog dialog(nullptr, QString::fromStdString(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog itself asks before an existing file is chosen, so a returned path may name a file
    // that exists.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!request.nameFilter.empty()) {
        dialog.setNameFilter(QString::fromStdString(request.nameFilter));
    }
    // Added only to a name without a suffix: with "txt", "game" comes back as "game.txt".
    dialog.setDefaultSuffix(QString::fromStdString(request.suffix));
    prepare(dialog, request.startDirectory, request.prompt);
    // Follows prepare(), so that the name is offered in the directory set there.
    dialog.selectFile(QString::fromStdString(request.fileName));
    return run(dialog, shown);
}

FolderPanel qtFolderPanel() {
    // Holds no state: each call builds a dialog of its own.
    return [](const FolderPanelRequest& request) { return runFolderDialog(request); };
}

}  // namespace kestrovan
