#include "panel/Sharer.h"

#include "base/AtomicFile.h"
#include "base/Log.h"
#include "panel/PanelState.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtGui/QDesktopServices>

#include <fstream>
#include <iterator>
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

QUrl MenuSharePicker::suggestedFolder() const {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    }
    return QUrl::fromLocalFile(folder);
}

QUrl MenuSharePicker::suggestedCopy() const {
    return QUrl::fromLocalFile(suggestedFolder().toLocalFile() + QLatin1Char('/') + fileName());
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
    if (report_) {
        report_(SharePickerEvent::dismissed);
    }
}

void MenuSharePicker::choose(int service) {
    if (!open_ || service < 0 || service > 2) {
        return;
    }
    setOpen(false);
    if (report_) {
        report_(SharePickerEvent::chose);
    }
    switch (static_cast<ShareService>(service)) {
        case ShareService::open:
            done(QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file_.string()))));
            break;
        case ShareService::saveCopy:
            Q_EMIT saveRequested();
            break;
        case ShareService::showInFolder:
            showInFolder();
            break;
    }
}

void MenuSharePicker::saveTo(const QUrl& target) {
    if (!target.isLocalFile()) {
        done(false);
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
        done(false);
        return;
    }
    const std::filesystem::path path = target.toLocalFile().toStdString();
    done(!writeFileAtomically(path, bytes));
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

void MenuSharePicker::done(bool shared) {
    const auto report = report_;
    if (report) {
        report(shared ? SharePickerEvent::shared : SharePickerEvent::failed);
    }
}

}  // namespace kestrovan
