/*
 * Carries out desktop requests through Qt. The settings program is looked up once, at
 * construction, and that stored result answers both whether it can be opened and what to run, so a
 * program installed later is not noticed. Requests that cannot be met are dropped without a
 * report.
 */
#include "panel/DesktopActions.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace kestrovan {

std::optional<LocationSettingsCommand> locationSettingsCommand() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
    if (program.isEmpty()) {
        return std::nullopt;
    }
    return LocationSettingsCommand{program, {QStringLiteral("location")}};
}

QtDesktopActions::QtDesktopActions() : command_(locationSettingsCommand()) {}

void QtDesktopActions::quit() {
    // After the click that asked for it has been handled.
    if (auto* application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(application, &QCoreApplication::quit, Qt::QueuedConnection);
    }
}

void QtDesktopActions::openWebPage(const std::string& address) {
    // Strict parsing rejects a malformed address instead of repairing it; http, file and host-less
    // addresses then fail the test below.
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty()) {
        QDesktopServices::openUrl(url);
    }
}

void QtDesktopActions::openLocationSettings() {
    if (command_) {
        QProcess::startDetached(command_->program, command_->arguments);
    }
}

}  // namespace kestrovan
