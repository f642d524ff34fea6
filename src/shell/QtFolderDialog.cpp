#include "shell/QtFolderDialog.h"

#include <QtCore/QDir>
#include <QtCore/QMetaObject>
#include <QtWidgets/QFileDialog>

#include <system_error>

namespace kestrovan {

std::optional<std::filesystem::path> runFolderDialog(const FolderPanelRequest& request,
                                                     const std::function<void(QFileDialog&)>& shown) {
    QFileDialog dialog(nullptr, QString::fromStdString(request.message));
    // The same dialog on every desktop, with hidden folders when asked.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
    QDir::Filters filters = QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot;
    if (request.showsHiddenFiles) {
        filters |= QDir::Hidden;
    }
    dialog.setFilter(filters);
    if (!request.prompt.empty()) {
        dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(request.prompt));
    }
    std::error_code error;
    if (request.startDirectory && std::filesystem::is_directory(*request.startDirectory, error)) {
        dialog.setDirectory(QString::fromStdString(request.startDirectory->string()));
    } else {
        dialog.setDirectory(QDir::home());
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (shown) {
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

FolderPanel qtFolderPanel() {
    return [](const FolderPanelRequest& request) { return runFolderDialog(request); };
}

}  // namespace kestrovan
