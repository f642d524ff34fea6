#include "XDesktop.h"
#include "app/StatusIconArt.h"
#include "hibit/ArtLibrary.h"
#include "shell/QtHotspotWindow.h"
#include "shell/QtStatusTray.h"
#include "shell/QtStripWindow.h"
#include "viewdata/PanelPalette.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMenu>
#include <QMutex>
#include <QThread>

#include <limits>
#include <optional>

namespace kestrovan {
namespace {

// The desktop side of StatusNotifierItem: the watcher that tray icons register
// with. It answers on its own connection and thread, as another program would.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const {
        QMutexLocker lock(&mutex_);
        return items_;
    }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
        QMutexLocker lock(&mutex_);
        items_.append(service.startsWith('/') ? message.service() + service : service);
    }
    void RegisterStatusNotifierHost(const QString&) {}

private:
    mutable QMutex mutex_;
    QStringList items_;
};

// Runs a FakeWatcher on the private bus for as long as it lives.
class WatcherOnBus {
public:
    WatcherOnBus() {
        watcher_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            &watcher_,
            [this] {
                QDBusConnection bus =
                    QDBusConnection::connectToBus(QString::fromStdString(testing::desktop()->busAddress), "watcher");
                registered_ =
                    bus.registerObject("/StatusNotifierWatcher", &watcher_,
                                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) &&
                    bus.registerService("org.kde.StatusNotifierWatcher");
            },
            Qt::BlockingQueuedConnection);
    }
    ~WatcherOnBus() {
        QMetaObject::invokeMethod(
            &watcher_, [] { QDBusConnection::disconnectFromBus("watcher"); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    bool registered() const { return registered_; }
    QStringList items() const { return watcher_.items(); }

private:
    QThread thread_;
    FakeWatcher watcher_;
    bool registered_ = false;
};

ArtLibrary& library() {
    static ArtLibrary art(ArtLibrary::bundledDirectory());
    return art;
}

// The icon is made only once a watcher appears, and then registers with it.
TEST(TrayTest, waitsForTheWatcherAndRegistersTheIconWithIt) {
    KESTROVAN_NEEDS_DISPLAY();
    QtStatusTray tray(library(), StatusIcon::mage);
    testing::settle(300);
    EXPECT_FALSE(tray.created()) << "no watcher yet, and the delay has not passed";
    EXPECT_FALSE(tray.isShown());

    WatcherOnBus watcher;
    ASSERT_TRUE(watcher.registered());
    EXPECT_TRUE(testing::waitFor([&] { return tray.created(); }));
    EXPECT_TRUE(testing::waitFor([&] { return !watcher.items().isEmpty(); }));
    EXPECT_TRUE(tray.isShown());
    tray.setIcon(StatusIcon::sword);
    tray.setVisible(false);
    EXPECT_FALSE(tray.isShown());
}

// Each picture is the cut mask in the panel's text colour, at whole scales,
// at the four sizes a tray asks for.
TEST(TrayTest, iconIsTheMaskAtWholeScalesInEverySize) {
    KESTROVAN_NEEDS_DISPLAY();
    QtStatusTray tray(library(), StatusIcon::mage, std::numeric_limits<int>::max());
    const PanelRgb ink = panelPalette[static_cast<std::size_t>(PanelColor::ink)].rgb;
    for (const StatusIcon icon : {StatusIcon::warrior, StatusIcon::mage, StatusIcon::cleric, StatusIcon::sword}) {
        const StatusIconMask cut = mask(icon, library());
        ASSERT_FALSE(cut.empty());
        const int rows = static_cast<int>(cut.size());
        const int columns = static_cast<int>(cut.front().size());
        int inkPixels = 0;
        for (const auto& row : cut) {
            inkPixels += static_cast<int>(std::count(row.begin(), row.end(), true));
        }
        const QIcon made = tray.icon(icon);
        EXPECT_EQ(made.availableSizes(), (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}}));
        for (const int side : QtStatusTray::iconSizes) {
            const QImage image = made.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
            const int scale = std::max(1, std::min(side / columns, side / rows));
            int inked = 0;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    const QRgb p = image.pixel(x, y);
                    if (qAlpha(p) != 0) {
                        ++inked;
                        EXPECT_EQ(p, qRgba(ink.r, ink.g, ink.b, 255));
                    }
                }
            }
            EXPECT_EQ(inked, inkPixels * scale * scale) << static_cast<int>(icon) << " at " << side;
        }
    }
}

struct MenuRow {
    std::string text;
    std::string shortcut;
    bool enabled = true;
    bool separator = false;
    friend bool operator==(const MenuRow&, const MenuRow&) = default;
    friend std::ostream& operator<<(std::ostream& out, const MenuRow& row) {
        return out << (row.separator ? "---" : row.text) << " [" << row.shortcut << "]" << (row.enabled ? "" : " off");
    }
};

std::vector<MenuRow> rows(QMenu& menu) {
    Q_EMIT menu.aboutToShow();
    std::vector<MenuRow> out;
    for (QAction* action : menu.actions()) {
        out.push_back({action->text().toStdString(), action->shortcut().toString().toStdString(), action->isEnabled(),
                       action->isSeparator()});
    }
    return out;
}

// The menu is rebuilt each time it opens, from the callbacks of that moment.
TEST(TrayTest, menuIsRebuiltFromTheCallbacksEachTimeItOpens) {
    KESTROVAN_NEEDS_DISPLAY();
    QtStatusTray tray(library(), StatusIcon::mage, std::numeric_limits<int>::max());
    bool paused = false;
    std::optional<std::string> message;
    std::vector<bool> pausedTo;
    int extras[2] = {0, 0};
    tray.isPaused = [&] { return paused; };
    tray.message = [&] { return message; };
    tray.setPaused = [&](bool value) { pausedTo.push_back(value); };

    const MenuRow separator{"", "", true, true};
    EXPECT_EQ(
        rows(tray.menu()),
        (std::vector<MenuRow>{
            {"Open Kestrovan", ""}, {"Pause", ""}, {"Settings…", "Ctrl+,"}, separator, {"Quit Kestrovan", "Ctrl+Q"}}));
    tray.menu().actions()[1]->trigger();

    paused = true;
    message = "Saving failed";
    tray.extraItems = {{"Check for Updates…", [&] { ++extras[0]; }}, {"About", [&] { ++extras[1]; }}};
    const auto shown = rows(tray.menu());
    EXPECT_EQ(shown, (std::vector<MenuRow>{{"Open Kestrovan", ""},
                                           {"Resume", ""},
                                           {"Settings…", "Ctrl+,"},
                                           {"Check for Updates…", ""},
                                           {"About", ""},
                                           separator,
                                           {"Saving failed", "", false},
                                           separator,
                                           {"Quit Kestrovan", "Ctrl+Q"}}));
    const auto actions = tray.menu().actions();
    actions[1]->trigger();
    actions[4]->trigger();
    EXPECT_EQ(pausedTo, (std::vector<bool>{true, false}));
    EXPECT_EQ(extras[1], 1);
    // An extra item gone since the menu opened does nothing.
    tray.extraItems.resize(1);
    actions[4]->trigger();
    EXPECT_EQ(extras[1], 1);
}

// Where no tray shows, a right-click on the strip opens the same menu there.
TEST(TrayTest, withoutATrayTheStripsRightClickOpensTheMenu) {
    KESTROVAN_NEEDS_DISPLAY();
    QtStatusTray tray(library(), StatusIcon::mage, 100);
    QtStripWindow strip;
    QtHotspotWindow hotspot(strip);
    hotspot.menuRequested = [&](Point at) {
        if (!tray.isShown()) {
            tray.popUpMenu(at);
        }
    };
    strip.place({850, 1039, 220, 35}, 0);
    strip.orderFront();
    ASSERT_TRUE(testing::waitFor([&] { return strip.isExposed() && tray.created(); }));
    EXPECT_FALSE(tray.isShown());

    testing::xdotool({"mousemove", "900", "20"});
    testing::settle(100);
    testing::xdotool({"click", "3"});
    ASSERT_TRUE(testing::waitFor([&] { return tray.menu().isVisible(); }));
    testing::settle(300);
    const QRect at = tray.menu().geometry();
    EXPECT_EQ(at.topLeft(), QPoint(900, 20));
    testing::screenshot(QRect(840, 0, 400, 250), "menu-no-tray.png");
    tray.menu().close();
}

}  // namespace
}  // namespace kestrovan

#include "TrayTest.moc"
