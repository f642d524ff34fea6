#pragma once

// The status icon in the desktop's tray with the status menu. Qt settles once
// per process, when the first icon is made, whether it talks to a
// StatusNotifierItem host or to an XEmbed tray; so the icon is made only when
// org.kde.StatusNotifierWatcher is on the session bus (now or whenever it
// appears), or, after a delay without one, when an XEmbed tray owns the
// screen's tray selection (looked for again every few seconds until one
// does). Qt registers the icon again when the watcher restarts. A click on
// the icon opens the panel; the menu comes with the other button. Where no
// tray shows, the menu still opens through `popUpMenu` (the strip's
// right-click).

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
    // How often a desktop without any tray is looked at again for an XEmbed one.
    static constexpr int xembedLookMs = 5000;
    static constexpr int iconSizes[] = {16, 22, 24, 32};

    // The library must outlive the tray. Needs a QApplication.
    QtStatusTray(ArtLibrary& library, StatusIcon icon, int trayDelayMs = defaultTrayDelayMs);
    ~QtStatusTray() override;

    void setIcon(StatusIcon icon) override;
    void setVisible(bool visible) override;
    bool isShown() const override;
    void popUpMenu(Point at) override;

    // The picture of an icon at the four tray sizes: the mask in the panel's
    // text colour inside a one-pixel outline of its background colour, so it
    // reads on light trays and dark ones alike.
    QIcon icon(StatusIcon icon);
    QMenu& menu() { return *menu_; }
    // Whether the tray icon object exists yet.
    bool created() const { return tray_ != nullptr; }

private Q_SLOTS:
    // The watcher is there: makes the icon once it has a host.
    void lookForHost();

private:
    void createTrayIcon();
    // After the delay, and then every few seconds: an XEmbed tray is there.
    void lookForXEmbedTray();
    void rebuildMenu();

    ArtLibrary& library_;
    StatusIcon icon_;
    bool visible_ = true;
    std::map<StatusIcon, QIcon> icons_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    QTimer delay_;
    QTimer xembedLook_;
    QSystemTrayIcon* tray_ = nullptr;
};

}  // namespace kestrovan
