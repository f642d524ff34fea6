#pragma once

// The status icon in the desktop's tray with the status menu. Qt settles once
// per process whether it talks to a StatusNotifierItem host or to an XEmbed
// tray, so the icon is made only when org.kde.StatusNotifierWatcher appears on
// the session bus, or after a delay when none does. Where no tray shows, the
// menu still opens through `popUpMenu` (the strip's right-click).

#include "app/StatusTray.h"

#include <QIcon>
#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

class QDBusServiceWatcher;
class QMenu;
class QSystemTrayIcon;

namespace kestrovan {

class ArtLibrary;

class QtStatusTray final : public QObject, public StatusTray {
    Q_OBJECT
public:
    static constexpr int defaultTrayDelayMs = 10000;
    static constexpr int iconSizes[] = {16, 22, 24, 32};

    // The library must outlive the tray. Needs a QApplication.
    QtStatusTray(ArtLibrary& library, StatusIcon icon, int trayDelayMs = defaultTrayDelayMs);
    ~QtStatusTray() override;

    void setIcon(StatusIcon icon) override;
    void setVisible(bool visible) override;
    bool isShown() const override;
    void popUpMenu(Point at) override;

    // The picture of an icon at the four tray sizes.
    QIcon icon(StatusIcon icon);
    QMenu& menu() { return *menu_; }
    // Whether the tray icon object exists yet.
    bool created() const { return tray_ != nullptr; }

private:
    void createTrayIcon();
    void rebuildMenu();

    ArtLibrary& library_;
    StatusIcon icon_;
    bool visible_ = true;
    std::map<StatusIcon, QIcon> icons_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    QTimer delay_;
    QSystemTrayIcon* tray_ = nullptr;
};

}  // namespace kestrovan
