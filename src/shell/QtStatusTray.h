#pragma once

// The status icon in the desktop's tray with the status menu. Qt settles once
// per process, when the first icon is made, whether it talks to a
// StatusNotifierItem host or to an XEmbed tray; so the icon is made only when
// org.kde.StatusNotifierWatcher is on the session bus (now or whenever it
// appears), or, after a delay without one, when an XEmbed tray owns the
// screen's tray selection (then, or when a tray that starts later announces
// itself on the root window: nothing polls). Qt registers the icon again when the watcher restarts. A click on
// the icon opens the panel; the menu comes with the other button. Where no
// tray shows, the menu still opens through `popUpMenu` (the strip's
// right-click).

#include "app/StatusTray.h"
#include "desktop/XcbRoot.h"

#include <QAbstractNativeEventFilter>
#include <QIcon>
#include <QObject>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>

class QDBusServiceWatcher;
class QMenu;
class QSystemTrayIcon;

namespace kestrovan {

class ArtLibrary;

class QtStatusTray final : public QObject, public StatusTray, private QAbstractNativeEventFilter {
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
    // After the delay: an XEmbed tray is there, or else one is awaited.
    void lookForXEmbedTray();
    // A tray manager that takes the screen's selection later says so to
    // every client listening on the root window.
    void awaitXEmbedTray();
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void rebuildMenu();

    ArtLibrary& library_;
    StatusIcon icon_;
    bool visible_ = true;
    std::map<StatusIcon, QIcon> icons_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    QTimer delay_;
    std::optional<XcbRoot> x11_;
    bool awaiting_ = false;
    xcb_atom_t manager_ = XCB_ATOM_NONE;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    QSystemTrayIcon* tray_ = nullptr;
};

}  // namespace kestrovan
