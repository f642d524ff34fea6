#pragma once

// The status icon in the desktop's tray with the status menu. The icon is made
// only when org.kde.StatusNotifierWatcher is on the session bus with a host
// (now or whenever it appears): then it is a StatusNotifierItem of our own,
// registered again whenever the watcher restarts, and its menu is exported
// for the host to draw. Or, after a delay without one, it is Qt's XEmbed icon,
// made when an XEmbed tray owns the screen's tray selection (then, or when a
// tray that starts later announces itself on the root window: nothing polls).
// A click on the icon opens the panel; the menu comes with the other button.
// Where no tray shows, the menu still opens through `popUpMenu` (the strip's
// right-click). Ctrl+, and Ctrl+Q act while the menu is open.

#include "app/StatusIconArt.h"
#include "app/StatusTray.h"
#include "desktop/XcbRoot.h"

#include <QAbstractNativeEventFilter>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>

class QDBusServiceWatcher;
class QImage;
class QMenu;
class QSystemTrayIcon;

namespace kestrovan {

class ArtLibrary;
class StatusNotifierItem;

class QtStatusTray final : public QObject, public StatusTray, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    static constexpr int defaultTrayDelayMs = 10000;
    // The sides trays ask for, and their doubles.
    static constexpr int iconSizes[] = {16, 18, 22, 24, 32, 36, 44, 48, 64};

    // The library must outlive the tray. Needs a QApplication.
    QtStatusTray(ArtLibrary& library, StatusIcon icon, int trayDelayMs = defaultTrayDelayMs);
    ~QtStatusTray() override;

    void setIcon(StatusIcon icon) override;
    void setVisible(bool visible) override;
    bool isShown() const override;
    void popUpMenu(Point at) override;

    // The picture of an icon: the mask in the panel's text colour inside a
    // one-pixel outline of its background colour, so it reads on light trays
    // and dark ones alike, cut afresh at whatever size is asked for, at the
    // largest whole scale that fits (never smoothed).
    QIcon icon(StatusIcon icon);
    // The picture at one side, as `icon` cuts it.
    static QImage cut(const StatusIconMask& mask, int side);
    QMenu& menu() { return *menu_; }
    // Whether the tray icon object exists yet.
    bool created() const { return tray_ != nullptr || item_ != nullptr; }
    // The StatusNotifierItem, when the icon is one.
    StatusNotifierItem* notifierItem() const { return item_; }

private Q_SLOTS:
    // The watcher is there: makes the icon once it has a host.
    void lookForHost();

private:
    // A StatusNotifier host is there: the icon is an item of ours.
    void createNotifierItem();
    // An XEmbed tray is there: the icon is Qt's.
    void createTrayIcon();
    // Fills a menu with the status menu's rows, as of now.
    void fillMenu(QMenu& menu);
    // Ctrl+, and Ctrl+Q while the menu holds the keyboard.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // After the delay: an XEmbed tray is there, or else one is awaited.
    void lookForXEmbedTray();
    // The icon is made: the delay, the wait for an XEmbed tray and the
    // wait for a host end.
    void stopLooking();
    // A tray manager that takes the screen's selection later says so to
    // every client listening on the root window.
    void awaitXEmbedTray();
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void rebuildMenu();
    // Opens the menu at `at`, again should the application's deactivation
    // due as it opens close it.
    void openMenu(QPoint at);
    // Whether the keyboard's focus is on no window of this program.
    bool keyboardElsewhere();

    ArtLibrary& library_;
    StatusIcon icon_;
    bool visible_ = true;
    std::map<StatusIcon, QIcon> icons_;
    std::unique_ptr<QMenu> menu_;
    // Where the menu opens again if the deactivation due as it opened closes it.
    std::optional<QPoint> reopenAt_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    QTimer delay_;
    std::optional<XcbRoot> x11_;
    bool awaiting_ = false;
    xcb_atom_t manager_ = XCB_ATOM_NONE;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    QSystemTrayIcon* tray_ = nullptr;
    StatusNotifierItem* item_ = nullptr;
};

}  // namespace kestrovan
