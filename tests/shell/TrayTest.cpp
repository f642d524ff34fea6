#include "XDesktop.h"
#include "app/StatusIconArt.h"
#include "hibit/ArtLibrary.h"
#include "shell/QtHotspotWindow.h"
#include "shell/QtStatusTray.h"
#include "shell/QtStripWindow.h"
#include "shell/StatusNotifierItem.h"
#include "viewdata/PanelPalette.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMutex>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <filesystem>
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

// A call to the icon over the bus, answered while the test's loop runs (the
// icon answers on this thread).
QDBusMessage ask(const QString& service, const QString& path, const QString& interface, const QString& method,
                 const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call);
    testing::waitFor([&] { return pending.isFinished(); });
    return pending.reply();
}

// A desktop whose StatusNotifier host starts late, after the tray's delay has
// passed without any tray, still gets the icon, and again when it restarts.
// On the host, a click on the icon opens the panel, and a host that asks
// the item for its menu (rather than drawing the exported one) gets the
// game's own, shortcuts and all, where the pointer is.
// First in the file: Qt settles its kind of tray at the process's first icon.
TEST(TrayTest, registersWithAWatcherThatComesLateOrRestarts) {
    KESTROVAN_NEEDS_DISPLAY();
    QtStatusTray tray(library(), StatusIcon::mage, 200);
    int opened = 0;
    tray.openPanel = [&] { ++opened; };
    ASSERT_TRUE(testing::timersPast(200));
    ASSERT_TRUE(testing::xEventsHandled());
    EXPECT_FALSE(tray.isShown()) << "no tray yet";

    auto watcher = std::make_unique<WatcherOnBus>();
    ASSERT_TRUE(watcher->registered());
    ASSERT_TRUE(testing::waitFor([&] { return !watcher->items().isEmpty(); })) << "the late watcher gets the icon";
    EXPECT_TRUE(tray.isShown());
    const QString item = watcher->items().front();

    watcher.reset();
    watcher = std::make_unique<WatcherOnBus>();
    ASSERT_TRUE(watcher->registered());
    EXPECT_TRUE(testing::waitFor([&] { return !watcher->items().isEmpty(); })) << "the restarted watcher gets it again";

    const QString service = item.section('/', 0, 0);
    ask(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", {10, 10});
    EXPECT_TRUE(testing::waitFor([&] { return opened == 1; })) << "Activate opens the panel";

    const QDBusMessage menu = ask(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                                  {"org.kde.StatusNotifierItem", "Menu"});
    ASSERT_EQ(menu.type(), QDBusMessage::ReplyMessage) << menu.errorMessage().toStdString();
    EXPECT_EQ(menu.arguments().at(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path(), "/MenuBar");
    testing::xdotool({"mousemove", "1700", "10"});
    ask(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ContextMenu", {1700, 10});
    ASSERT_TRUE(testing::waitFor([&] { return tray.menu().isVisible(); })) << "ContextMenu opens the menu";
    const auto actions = tray.menu().actions();
    ASSERT_GE(actions.size(), 3);
    EXPECT_EQ(actions[2]->shortcut().toString(QKeySequence::NativeText).toStdString(), "Ctrl+,");
    testing::settle(300);
    testing::screenshot(QRect(1400, 0, 520, 250), "menu-from-tray.png");
    tray.menu().close();
}

// xfwm4 and xfce4-panel with only its tray, on the test's display and bus,
// in a home of their own (see xfce-desktop.sh).
class XfcePanel {
public:
    XfcePanel()
        : program_(std::in_place, "sh " KESTROVAN_SHELL_TEST_DIR "/xfce-desktop.sh", watcherUp),
          // The panel starts slowly on a busy machine.
          running_(program_->running() || testing::waitFor(watcherUp)) {}
    // The panel's watcher leaves the bus a moment after the panel is told to
    // stop: the next test starts without it.
    ~XfcePanel() {
        program_.reset();
        testing::waitFor([] { return !watcherUp(); });
    }
    XfcePanel(const XfcePanel&) = delete;
    XfcePanel& operator=(const XfcePanel&) = delete;
    bool running() const { return running_; }

private:
    static bool watcherUp() {
        return QDBusConnection::sessionBus()
            .interface()
            ->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"))
            .value();
    }

    std::optional<testing::DesktopProgram> program_;
    bool running_ = false;
};

// xfce4-panel draws the menu an item exports and never asks it for another:
// the item exports the game's rows, the shortcuts named as GTK reads them,
// and the pictures at the sizes trays ask for; a row chosen there acts, and
// the rows follow the game's state each time the host is about to show them.
TEST(TrayTest, xfcePanelGetsTheGamesMenuOverTheBus) {
    KESTROVAN_NEEDS_DISPLAY();
    if (!testing::onPath("xfce4-panel")) {
        GTEST_SKIP() << "xfce4-panel is not installed";
    }
    XfcePanel panel;
    ASSERT_TRUE(panel.running());
    QtStatusTray tray(library(), StatusIcon::mage);
    bool paused = false;
    std::vector<bool> pausedTo;
    tray.isPaused = [&] { return paused; };
    tray.setPaused = [&](bool value) { pausedTo.push_back(value); };
    tray.extraItems = {{"Check for Updates…", [] {}}};
    ASSERT_TRUE(testing::waitFor([&] { return tray.isShown(); }));

    const QString watcher = "org.kde.StatusNotifierWatcher";
    QStringList items;
    ASSERT_TRUE(testing::waitFor([&] {
        const QDBusMessage reply = ask(watcher, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
                                       {watcher, "RegisteredStatusNotifierItems"});
        items = reply.arguments().value(0).value<QDBusVariant>().variant().toStringList();
        return !items.isEmpty();
    })) << "the panel's watcher has the item";
    const QString service = items.front().section('/', 0, 0);
    const auto property = [&](const QString& name) {
        return ask(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                   {"org.kde.StatusNotifierItem", name})
            .arguments()
            .value(0)
            .value<QDBusVariant>()
            .variant();
    };
    const QString menuPath = property("Menu").value<QDBusObjectPath>().path();
    ASSERT_EQ(menuPath, "/MenuBar");
    std::vector<int> sides;
    for (const SniPixmap& pixmap : qdbus_cast<SniPixmaps>(property("IconPixmap"))) {
        EXPECT_EQ(pixmap.width, pixmap.height);
        EXPECT_EQ(pixmap.argb.size(), pixmap.width * pixmap.height * 4);
        sides.push_back(pixmap.width);
    }
    EXPECT_EQ(sides, (std::vector<int>{16, 18, 22, 24, 32, 36, 44, 48, 64}));

    // Each row: its id, then its label (or "---") and shortcut.
    const auto layout = [&] {
        const QDBusMessage reply =
            ask(service, menuPath, "com.canonical.dbusmenu", "GetLayout", {0, -1, QStringList()});
        std::vector<std::pair<int, std::string>> rows;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
            ADD_FAILURE() << reply.errorMessage().toStdString();
            return rows;
        }
        for (const DBusMenuLayout& child : qdbus_cast<DBusMenuLayout>(reply.arguments().at(1)).children) {
            std::string row = child.properties.value("type").toString() == "separator"
                                  ? "---"
                                  : child.properties.value("label").toString().toStdString();
            const QVariant shortcut = child.properties.value("shortcut");
            if (shortcut.isValid()) {
                for (const QStringList& press : qdbus_cast<QList<QStringList>>(shortcut)) {
                    row += " [" + press.join('+').toStdString() + "]";
                }
            }
            rows.emplace_back(child.id, row);
        }
        return rows;
    };
    const auto labels = [](const std::vector<std::pair<int, std::string>>& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows) {
            out.push_back(row.second);
        }
        return out;
    };
    const auto shown = layout();
    EXPECT_EQ(labels(shown), (std::vector<std::string>{"Open Kestrovan", "Pause", "Settings… [Control+comma]",
                                                       "Check for Updates…", "---", "Quit Kestrovan [Control+Q]"}));
    ASSERT_EQ(shown.size(), 6U);

    ask(service, menuPath, "com.canonical.dbusmenu", "Event",
        {shown[1].first, "clicked", QVariant::fromValue(QDBusVariant(0)), 0U});
    EXPECT_TRUE(testing::waitFor([&] { return pausedTo.size() == 1; })) << "choosing Pause pauses";
    EXPECT_EQ(pausedTo, std::vector<bool>{true});

    paused = true;
    const QDBusMessage update = ask(service, menuPath, "com.canonical.dbusmenu", "AboutToShow", {0});
    EXPECT_TRUE(update.arguments().value(0).toBool()) << "the host is told to fetch the rows again";
    EXPECT_EQ(labels(layout())[1], "Resume");
    const QDBusMessage still = ask(service, menuPath, "com.canonical.dbusmenu", "AboutToShow", {0});
    EXPECT_FALSE(still.arguments().value(0).toBool()) << "nothing changed since";
}

// xfce4-panel draws the icon it looks up by name at its own size, which the
// item's theme holds cut sharp: the drawn icon has only the picture's own
// colours on the panel's background, at the panel's usual size and at a
// larger one, and again after the picture changes.
TEST(TrayTest, xfcePanelDrawsTheIconSharpAtItsSize) {
    KESTROVAN_NEEDS_DISPLAY();
    if (!testing::onPath("xfce4-panel")) {
        GTEST_SKIP() << "xfce4-panel is not installed";
    }
    XfcePanel panel;
    ASSERT_TRUE(panel.running());
    QtStatusTray tray(library(), StatusIcon::mage);
    ASSERT_TRUE(testing::waitFor([&] { return tray.isShown(); }));
    const PanelRgb ink = panelRgb(PanelColor::ink);
    const PanelRgb edge = panelRgb(PanelColor::bg);
    const QRgb fill = qRgb(ink.r, ink.g, ink.b);
    const QRgb outline = qRgb(edge.r, edge.g, edge.b);
    const struct {
        int panelSize;
        StatusIcon icon;
    } cases[] = {{30, StatusIcon::mage}, {40, StatusIcon::mage}, {40, StatusIcon::sword}};
    for (const auto& c : cases) {
        const std::string name = "xfce-tray-" + std::to_string(c.panelSize) + "-" + std::string(rawValue(c.icon));
        SCOPED_TRACE(name);
        // The tray's icons are as large as its setting allows (22 unless set)
        // and its row leaves room for.
        testing::output("xfconf-query", {"-c", "xfce4-panel", "-p", "/plugins/plugin-1/icon-size", "-n", "-t", "int",
                                         "-s", c.panelSize > 30 ? "48" : "22"});
        testing::output("xfconf-query",
                        {"-c", "xfce4-panel", "-p", "/panels/panel-1/size", "-s", QString::number(c.panelSize)});
        tray.setIcon(c.icon);
        int inkPixels = 0;
        for (const auto& row : mask(c.icon, library())) {
            inkPixels += static_cast<int>(std::count(row.begin(), row.end(), true));
        }
        // The panel at the bottom left, the icon at its left end; its
        // background is taken away from the icon, in the panel's middle row.
        const QRect area(0, 1000, 220, 80);
        QImage shot;
        int filled = 0;
        int blended = 0;
        const auto look = [&] {
            shot = testing::screenshot(area, name + ".png");
            const int row = shot.height() - c.panelSize / 2;
            if (shot.isNull() || row < 0) {
                return false;
            }
            const QRgb background = shot.pixel(150, row);
            QRect icon;
            filled = 0;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    if (shot.pixel(x, y) == fill) {
                        ++filled;
                        icon |= QRect(x, y, 1, 1);
                    }
                }
            }
            if (filled == 0) {
                return false;
            }
            // Around the ink, within its outline's reach: the picture's
            // colours and the panel's, nothing in between.
            blended = 0;
            icon.adjust(-2, -2, 2, 2);
            for (int y = icon.top(); y <= icon.bottom(); ++y) {
                for (int x = icon.left(); x <= icon.right(); ++x) {
                    const QRgb p = shot.pixel(x, y);
                    blended += p != fill && p != outline && p != background ? 1 : 0;
                }
            }
            return filled > 0;
        };
        int scale = 1;
        const auto wholeScale = [&] {
            scale = 1;
            while ((scale + 1) * (scale + 1) * inkPixels <= filled) {
                ++scale;
            }
            return filled == inkPixels * scale * scale;
        };
        const int leastScale = c.panelSize >= 40 ? 2 : 1;
        ASSERT_TRUE(testing::waitFor(look)) << "the icon is drawn";
        // The panel draws the icon again as it takes the new size: what it
        // ends at, or what it shows when that never comes.
        testing::waitFor([&] { return look() && blended == 0 && wholeScale() && scale >= leastScale; });
        wholeScale();
        EXPECT_EQ(blended, 0) << "pixels blended from the picture's colours";
        EXPECT_EQ(filled, inkPixels * scale * scale) << "the ink at a whole scale";
        EXPECT_GE(scale, leastScale);
    }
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

// The desktop side of an XEmbed tray: a window owning the screen's tray
// selection, announced to the root's listeners as a tray manager starting up
// does. It answers nothing; the icon only has to be made.
class FakeXEmbedTray {
public:
    FakeXEmbedTray() : connection_(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S0");
        xcb_set_selection_owner(connection_, window_, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = screen->root;
        manager.type = atom("MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = window_;
        xcb_send_event(connection_, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&manager));
        xcb_flush(connection_);
    }
    FakeXEmbedTray(const FakeXEmbedTray&) = delete;
    FakeXEmbedTray& operator=(const FakeXEmbedTray&) = delete;
    ~FakeXEmbedTray() { xcb_disconnect(connection_); }

private:
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

    xcb_connection_t* connection_;
    xcb_window_t window_ = 0;
};

// Without any tray after the delay the icon waits, without asking the
// display again and again; an XEmbed tray that starts later gets the icon
// as soon as it announces itself.
TEST(TrayTest, anXEmbedTrayStartingLateGetsTheIconAtOnce) {
    KESTROVAN_NEEDS_DISPLAY();
    QtStatusTray tray(library(), StatusIcon::mage, 100);
    ASSERT_TRUE(testing::timersPast(100));
    ASSERT_TRUE(testing::xEventsHandled());
    EXPECT_FALSE(tray.created()) << "no tray yet";

    // Told by the tray's announcement alone: the icon does not look again by itself.
    FakeXEmbedTray xembed;
    EXPECT_TRUE(testing::waitFor([&] { return tray.created(); }));
    EXPECT_TRUE(tray.isShown());
}

// Each picture is the cut mask in the panel's text colour at a whole scale,
// ringed by a one-pixel outline in the panel's background colour (so the
// icon reads on a light tray and a dark one), at every size a tray asks for
// (fluxbox's 18, Xfce's, their doubles, and one nobody lists), never
// smoothed; the pictures are written out to be looked at.
TEST(TrayTest, iconIsTheOutlinedMaskAtWholeScalesInEverySize) {
    KESTROVAN_NEEDS_DISPLAY();
    QtStatusTray tray(library(), StatusIcon::mage, std::numeric_limits<int>::max());
    const PanelRgb ink = panelRgb(PanelColor::ink);
    const PanelRgb edge = panelRgb(PanelColor::bg);
    const QRgb fill = qRgba(ink.r, ink.g, ink.b, 255);
    const QRgb outline = qRgba(edge.r, edge.g, edge.b, 255);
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
        for (const int listed : {16, 18, 22, 24, 32, 36, 44, 48, 64}) {
            EXPECT_TRUE(made.availableSizes().contains(QSize(listed, listed))) << listed;
        }
        for (const int side : {16, 18, 20, 22, 24, 32, 36, 44, 48, 64}) {
            SCOPED_TRACE(std::string(rawValue(icon)) + " at " + std::to_string(side));
            const QImage image = made.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
            std::filesystem::create_directories(KESTROVAN_SHELL_SHOTS_DIR);
            image.save(QString::fromStdString(std::string(KESTROVAN_SHELL_SHOTS_DIR) + "/tray-" +
                                              std::string(rawValue(icon)) + "-" + std::to_string(side) + ".png"));
            const int scale = std::max(1, std::min((side - 2) / columns, (side - 2) / rows));
            // Past the picture's edge (a mask as wide as the picture) is no neighbour.
            const auto at = [&](int x, int y) {
                return x < 0 || y < 0 || x >= side || y >= side ? outline : image.pixel(x, y);
            };
            int filled = 0;
            int ringed = 0;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    const QRgb p = image.pixel(x, y);
                    ASSERT_TRUE(p == 0 || p == fill || p == outline) << x << "," << y;
                    bool touchesFill = false;
                    bool touchesClear = false;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            touchesFill = touchesFill || at(x + dx, y + dy) == fill;
                            touchesClear = touchesClear || qAlpha(at(x + dx, y + dy)) == 0;
                        }
                    }
                    if (p == fill) {
                        ++filled;
                        EXPECT_FALSE(touchesClear) << "the fill meets the tray at " << x << "," << y;
                    } else if (p == outline) {
                        ++ringed;
                        EXPECT_TRUE(touchesFill) << "a stray outline pixel at " << x << "," << y;
                    }
                }
            }
            EXPECT_EQ(filled, inkPixels * scale * scale);
            EXPECT_GT(ringed, 0);
        }
    }
}

// The item names its picture in an icon theme of its own, in a folder only
// the user can enter: the picture cut sharp at every side a host may ask
// for, listed in the theme's index. A new picture comes under a new name
// (hosts keep icons by name), the old one goes, and the folder goes with
// the item.
TEST(TrayTest, itemNamesItsPictureInAThemeCutAtEverySide) {
    KESTROVAN_NEEDS_DISPLAY();
    QtStatusTray tray(library(), StatusIcon::mage, std::numeric_limits<int>::max());
    auto item = std::make_unique<StatusNotifierItem>(
        tray.icon(StatusIcon::mage), QList<int>(std::begin(QtStatusTray::iconSizes), std::end(QtStatusTray::iconSizes)),
        [](QMenu&) {});
    int newIcons = 0;
    QObject::connect(item.get(), &StatusNotifierItem::NewIcon, [&] { ++newIcons; });
    const QString root = item->iconThemePath();
    ASSERT_FALSE(root.isEmpty());
    EXPECT_EQ(QFileInfo(root).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther |
                                               QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    const QList<int> sides = item->themeSizes();
    for (const int side : {16, 18, 20, 22, 24, 26, 32, 36, 40, 44, 48, 64}) {
        EXPECT_TRUE(sides.contains(side)) << side;
    }
    QFile indexFile(root + "/hicolor/index.theme");
    ASSERT_TRUE(indexFile.open(QIODevice::ReadOnly));
    const QString index = QString::fromUtf8(indexFile.readAll());

    const auto picture = [&](int side, const QString& name) {
        return QString("%1/hicolor/%2x%2/apps/%3.png").arg(root).arg(side).arg(name);
    };
    const QString first = item->iconName();
    ASSERT_FALSE(first.isEmpty());
    for (const auto& [icon, name] : {std::pair{StatusIcon::mage, first}, std::pair{StatusIcon::sword, QString()}}) {
        QString shown = name;
        if (shown.isEmpty()) {
            item->setIcon(tray.icon(icon));
            shown = item->iconName();
            EXPECT_EQ(newIcons, 1);
            EXPECT_NE(shown, first) << "a new picture, a new name";
        }
        SCOPED_TRACE(std::string(rawValue(icon)));
        const StatusIconMask cut = mask(icon, library());
        for (const int side : sides) {
            SCOPED_TRACE(side);
            EXPECT_TRUE(index.contains(QString("\n[%1x%1/apps]\nSize=%1\n").arg(side)));
            const QImage written(picture(side, shown));
            ASSERT_FALSE(written.isNull());
            EXPECT_EQ(written.convertToFormat(QImage::Format_ARGB32),
                      QtStatusTray::cut(cut, side).convertToFormat(QImage::Format_ARGB32));
            if (shown != first) {
                EXPECT_FALSE(QFile::exists(picture(side, first))) << "the old picture goes";
            }
        }
    }
    item.reset();
    EXPECT_FALSE(QFileInfo::exists(root));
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

// Whether the tray's menu is on the screen.
bool menuExposed(QtStatusTray& tray) {
    return tray.menu().windowHandle() != nullptr && tray.menu().windowHandle()->isExposed();
}

// While the menu is open it holds the keyboard; the settings entry still
// answers Ctrl+, and the quit entry Ctrl+Q, closing the menu.
TEST(TrayTest, theMenusShortcutsActWhileItIsOpen) {
    KESTROVAN_NEEDS_DISPLAY();
    QtStatusTray tray(library(), StatusIcon::mage, std::numeric_limits<int>::max());
    int settings = 0;
    int quits = 0;
    tray.openSettings = [&] { ++settings; };
    tray.quit = [&] { ++quits; };
    const struct {
        const char* keys;
        int settings;
        int quits;
    } cases[] = {{"ctrl+comma", 1, 0}, {"ctrl+q", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        tray.popUpMenu({900, 20});
        // Shown on the screen, where it takes the keyboard.
        ASSERT_TRUE(testing::waitFor([&] { return tray.menu().isVisible() && menuExposed(tray); }));
        ASSERT_TRUE(testing::xEventsHandled());
        testing::xdotool({"key", c.keys});
        EXPECT_TRUE(testing::waitFor([&] { return !tray.menu().isVisible(); })) << "the menu closes";
        EXPECT_EQ(settings, c.settings);
        EXPECT_EQ(quits, c.quits);
        tray.menu().close();
        ASSERT_TRUE(testing::xEventsHandled());
    }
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
    ASSERT_TRUE(testing::waitFor([&] { return strip.isExposed(); }));
    ASSERT_TRUE(testing::timersPast(100));
    ASSERT_TRUE(testing::xEventsHandled());
    EXPECT_FALSE(tray.created()) << "no icon without a tray";
    EXPECT_FALSE(tray.isShown());

    testing::xdotool({"mousemove", "900", "20"});
    ASSERT_TRUE(testing::xEventsHandled());
    testing::xdotool({"click", "3"});
    ASSERT_TRUE(testing::waitFor([&] { return tray.menu().isVisible() && menuExposed(tray); }));
    const QRect at = tray.menu().geometry();
    EXPECT_EQ(at.topLeft(), QPoint(900, 20));
    testing::screenshot(QRect(840, 0, 400, 250), "menu-no-tray.png");
    tray.menu().close();
}

}  // namespace
}  // namespace kestrovan

#include "TrayTest.moc"
