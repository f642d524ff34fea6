#include "panel/Sharer.h"

#include "base/AtomicFile.h"
#include "base/Log.h"
#include "panel/PanelState.h"
#include "text/UIText.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtGui/QDesktopServices>

#include <string>

namespace kestrovan {

Sharer::Sharer(PanelState* panel, std::optional<std::filesystem::path> file, std::shared_ptr<SharePicker> picker)
    : panel_(panel), file_(std::move(file)), picker_(std::move(picker)) {}

void Sharer::share() {
    if (!file_ || !picker_ || !anchored_) {
        return;
    }
    if (panel_) {
        panel_->setIsSharing(true);
    }
    // The report may come after this sharer and its overlay are gone: it
    // reaches only the panel state, and only while that exists.
    const QPointer<PanelState> panel = panel_;
    picker_->show(*file_, [panel](SharePickerEvent event) {
        if (event == SharePickerEvent::chose) {
            // Sharing goes on until the chosen service is done.
            return;
        }
        if (panel) {
            panel->endSharing();
        }
    });
}

void MenuSharePicker::show(const std::filesystem::path& file, std::function<void(SharePickerEvent)> report) {
    file_ = file;
    report_ = std::move(report);
    // A new showing over an open menu keeps the menu up for the new file.
    open_ = false;
    setOpen(true);
}

QString MenuSharePicker::fileName() const {
    return QString::fromStdString(file_.filename().string());
}

SavePanelRequest MenuSharePicker::saveRequest() const {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    }
    SavePanelRequest request;
    request.startDirectory = folder.toStdString();
    request.fileName = file_.filename().string();
    request.title = UIText::text(UIText::Key::shareSaveTitle);
    request.prompt = UIText::text(UIText::Key::shareSavePrompt);
    request.nameFilter = "PNG (*.png)";
    request.suffix = "png";
    return request;
}

void MenuSharePicker::setOpen(bool open) {
    if (open_ == open) {
        return;
    }
    open_ = open;
    Q_EMIT openChanged();
}

void MenuSharePicker::dismiss() {
    if (!open_) {
        return;
    }
    setOpen(false);
    report(SharePickerEvent::dismissed);
}

void MenuSharePicker::choose(int service) {
    if (!open_ || service < 0 || service > 2) {
        return;
    }
    setOpen(false);
    report(SharePickerEvent::chose);
    switch (static_cast<ShareService>(service)) {
        case ShareService::open:
            done(QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file_.string()))));
            break;
        case ShareService::saveCopy:
            // The dialog's own event loop must not run inside the menu's click.
            QMetaObject::invokeMethod(this, &MenuSharePicker::saveCopy, Qt::QueuedConnection);
            break;
        case ShareService::showInFolder:
            showInFolder();
            break;
    }
}

void MenuSharePicker::saveCopy() {
    if (!chooseSaveLocation) {
        done(false);
        return;
    }
    const std::optional<std::filesystem::path> target = chooseSaveLocation(saveRequest());
    if (!target) {
        report(SharePickerEvent::dismissed);
        return;
    }
    // A card is a few hundred kilobytes; anything past this is not one.
    constexpr std::size_t largestCard = 64 * 1024 * 1024;
    std::string bytes;
    if (readFileLimited(file_, largestCard, bytes)) {
        done(false);
        return;
    }
    // The user's own file: their usual permissions, as any program saving for them.
    done(!writeFileAtomically(*target, bytes, 0666));
}

void MenuSharePicker::showInFolder() {
    const QUrl file = QUrl::fromLocalFile(QString::fromStdString(file_.string()));
    const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(file_.parent_path().string()));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{file.toString(QUrl::FullyEncoded)} << QString();
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(QDesktopServices::openUrl(folder));
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, folder](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        if (finished->isError()) {
            // No file manager answers on the bus: open the folder instead.
            done(QDesktopServices::openUrl(folder));
        } else {
            done(true);
        }
    });
}

void MenuSharePicker::report(SharePickerEvent event) {
    // A copy: the report may replace itself with a new showing.
    const auto report = report_;
    if (report) {
        report(event);
    }
}

void MenuSharePicker::done(bool shared) {
    report(shared ? SharePickerEvent::shared : SharePickerEvent::failed);
}

}  // namespace kestrovan
