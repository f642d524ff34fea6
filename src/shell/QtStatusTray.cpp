#include "shell/QtStatusTray.h"

#include "app/StatusIconArt.h"
#include "app/StatusMenu.h"
#include "desktop/Notice.h"
#include "desktop/ScreenSpace.h"
#include "desktop/XcbRoot.h"
#include "shell/NoticeOnce.h"
#include "shell/StatusNotifierItem.h"
#include "text/UIText.h"
#include "viewdata/PanelPalette.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusServiceWatcher>
#include <QIconEngine>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <variant>

namespace kestrovan {

namespace {

const QString watcherService = QString::fromLatin1(StatusNotifierItem::watcherService);
const QString watcherPath = QString::fromLatin1(StatusNotifierItem::watcherPath);

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

QKeySequence shortcut(const std::string& keyEquivalent) {
    if (keyEquivalent == ",") {
        return QKeySequence(Qt::CTRL | Qt::Key_Comma);
    }
    if (keyEquivalent == "q") {
        return QKeySequence(Qt::CTRL | Qt::Key_Q);
    }
    return {};
}

}  // namespace

QtStatusTray::QtStatusTray(ArtLibrary& library, StatusIcon icon, int trayDelayMs)
    : library_(library), icon_(icon), menu_(std::make_unique<QMenu>()) {
    connect(menu_.get(), &QMenu::aboutToShow, this, &QtStatusTray::rebuildMenu);
    connect(menu_.get(), &QMenu::aboutToHide, this, [this] {
        // Closed by the application's deactivation that was already due when
        // it opened, not by the player: it opens again, once.
        if (reopenAt_ && QGuiApplication::applicationState() != Qt::ApplicationActive) {
            QTimer::singleShot(0, menu_.get(), [menu = menu_.get(), at = *reopenAt_] { menu->popup(at); });
        }
        reopenAt_.reset();
    });
    menu_->installEventFilter(this);
    delay_.setSingleShot(true);
    connect(&delay_, &QTimer::timeout, this, &QtStatusTray::lookForXEmbedTray);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        desktopNotice("no session bus: the status icon waits for an XEmbed tray");
    } else {
        watcher_ =
            std::make_unique<QDBusServiceWatcher>(watcherService, bus, QDBusServiceWatcher::WatchForRegistration);
        connect(watcher_.get(), &QDBusServiceWatcher::serviceRegistered, this, &QtStatusTray::lookForHost);
        // A watcher whose host comes later says so.
        bus.connect(watcherService, watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"), this,
                    SLOT(lookForHost()));
        if (bus.interface() && bus.interface()->isServiceRegistered(watcherService)) {
            lookForHost();
            if (created()) {
                return;
            }
        }
    }
    delay_.start(trayDelayMs);
}

QtStatusTray::~QtStatusTray() {
    if (awaiting_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

void QtStatusTray::lookForHost() {
    if (item_) {
        // The watcher restarted: it knows nothing of the item.
        if (visible_) {
            item_->show();
        }
        return;
    }
    if (tray_) {
        return;
    }
    // Qt's own XEmbed icon is made only once it is clear no host is there: Qt
    // asks the watcher once, when its first icon is made, and keeps the answer.
    QDBusInterface watcher(watcherService, watcherPath, watcherService, QDBusConnection::sessionBus());
    if (watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool()) {
        createNotifierItem();
    }
}

void QtStatusTray::createNotifierItem() {
    // The watcher stays, to register the item again when it restarts.
    stopLooking();
    item_ = new StatusNotifierItem(
        icon(icon_), QList<int>(std::begin(iconSizes), std::end(iconSizes)), [this](QMenu& menu) { fillMenu(menu); },
        this);
    item_->activated = [this] {
        if (openPanel) {
            openPanel();
        }
    };
    item_->contextMenuRequested = [this](int, int) { openMenu(QCursor::pos()); };
    if (visible_) {
        item_->show();
    }
}

void QtStatusTray::stopLooking() {
    delay_.stop();
    if (awaiting_) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        awaiting_ = false;
    }
    QDBusConnection::sessionBus().disconnect(watcherService, watcherPath, watcherService,
                                             QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(lookForHost()));
}

void QtStatusTray::lookForXEmbedTray() {
    if (created()) {
        return;
    }
    x11_ = XcbRoot::fromQt();
    if (x11_) {
        // Listen before asking, so that a tray starting in between is not missed.
        awaitXEmbedTray();
        // Qt's xcb platform shows its windows on the display's first screen.
        xcb_connection_t* c = x11_->connection();
        auto owner = ownedReply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr));
        if (owner && owner->owner != XCB_WINDOW_NONE) {
            createTrayIcon();
            return;
        }
    }
    static bool saidNoTray = false;
    noticeOnce(saidNoTray, "no tray on this desktop yet: the status menu opens from the strip");
}

void QtStatusTray::awaitXEmbedTray() {
    if (awaiting_) {
        return;
    }
    manager_ = x11_->atom("MANAGER");
    selection_ = x11_->atom("_NET_SYSTEM_TRAY_S0");
    // The announcement goes to the root's structure listeners; Qt listens so
    // already, and the mask keeps whatever else this connection asked for.
    x11_->addEvents(x11_->root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    xcb_flush(x11_->connection());
    QCoreApplication::instance()->installNativeEventFilter(this);
    awaiting_ = true;
}

bool QtStatusTray::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" ||
        (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
        return false;
    }
    const auto* event = static_cast<const xcb_client_message_event_t*>(message);
    if (event->window == x11_->root() && event->type == manager_ && event->format == 32 &&
        event->data.data32[1] == selection_) {
        // Made from the event loop, outside Qt's own handling of the event.
        QTimer::singleShot(0, this, &QtStatusTray::createTrayIcon);
    }
    return false;
}

void QtStatusTray::createTrayIcon() {
    if (tray_ || item_) {
        return;
    }
    stopLooking();
    // The icon stays an XEmbed one: a watcher that comes later is let go.
    if (watcher_) {
        watcher_.release()->deleteLater();
    }
    tray_ = new QSystemTrayIcon(icon(icon_), this);
    // A click opens the panel, as a tray's user expects; the other button
    // opens the menu where the pointer is.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && openPanel) {
            openPanel();
        } else if (reason == QSystemTrayIcon::Context) {
            openMenu(QCursor::pos());
        }
    });
    if (visible_) {
        tray_->show();
    }
}

namespace {

// Cuts the picture afresh at each size asked for, so that no tray scales it.
class CutIconEngine final : public QIconEngine {
public:
    explicit CutIconEngine(StatusIconMask mask) : mask_(std::move(mask)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        if (side <= 0) {
            return {};
        }
        QPixmap made(size);
        made.fill(Qt::transparent);
        QPainter painter(&made);
        painter.drawImage((size.width() - side) / 2, (size.height() - side) / 2, QtStatusTray::cut(mask_, side));
        return made;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        painter->drawPixmap(rect.topLeft(), pixmap(rect.size(), mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int side : QtStatusTray::iconSizes) {
            sizes.append(QSize(side, side));
        }
        return sizes;
    }
    QIconEngine* clone() const override { return new CutIconEngine(mask_); }
    QString key() const override { return QStringLiteral("kestrovan-cut"); }

private:
    StatusIconMask mask_;
};

}  // namespace

QImage QtStatusTray::cut(const StatusIconMask& ink, int side) {
    const int rows = static_cast<int>(ink.size());
    const int columns = ink.empty() ? 0 : static_cast<int>(ink.front().size());
    // The mask takes the panel's text colour, its outline the panel's background.
    const PanelRgb fill = panelRgb(PanelColor::ink);
    const PanelRgb edge = panelRgb(PanelColor::bg);
    const QRgb fillPixel = qRgba(fill.r, fill.g, fill.b, 255);
    const QRgb edgePixel = qRgba(edge.r, edge.g, edge.b, 255);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (rows == 0 || columns == 0) {
        return image;
    }
    // Whole pixels only: the largest integer scale at which the mask and its
    // outline fit, centred.
    const int scale = std::max(1, std::min((side - 2) / columns, (side - 2) / rows));
    const int left = (side - columns * scale) / 2;
    const int top = (side - rows * scale) / 2;
    const auto inked = [&](int x, int y) {
        const int column = x - left;
        const int row = y - top;
        return column >= 0 && row >= 0 && column < columns * scale && row < rows * scale &&
               ink[static_cast<std::size_t>(row / scale)][static_cast<std::size_t>(column / scale)];
    };
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (inked(x, y)) {
                image.setPixel(x, y, fillPixel);
                continue;
            }
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (inked(x + dx, y + dy)) {
                        image.setPixel(x, y, edgePixel);
                    }
                }
            }
        }
    }
    return image;
}

QIcon QtStatusTray::icon(StatusIcon which) {
    const auto cached = icons_.find(which);
    if (cached != icons_.end()) {
        return cached->second;
    }
    const QIcon made(new CutIconEngine(mask(which, library_)));
    icons_.emplace(which, made);
    return made;
}

void QtStatusTray::setIcon(StatusIcon which) {
    if (which == icon_) {
        return;
    }
    icon_ = which;
    if (tray_) {
        tray_->setIcon(icon(which));
    }
    if (item_) {
        item_->setIcon(icon(which));
    }
}

void QtStatusTray::setVisible(bool visible) {
    if (visible == visible_) {
        return;
    }
    visible_ = visible;
    if (tray_) {
        tray_->setVisible(visible);
    }
    if (item_) {
        if (visible) {
            item_->show();
        } else {
            item_->hide();
        }
    }
}

bool QtStatusTray::isShown() const {
    if (item_) {
        return item_->shown();
    }
    // Asked only once an icon exists: the question settles Qt's choice of tray.
    return tray_ && tray_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void QtStatusTray::popUpMenu(Point at) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRectF place = toQt(Rect{at.x, at.y, 0, 0}, screen ? screen->geometry() : QRect());
    openMenu(place.topLeft().toPoint());
}

void QtStatusTray::rebuildMenu() {
    menu_->clear();
    fillMenu(*menu_);
}

void QtStatusTray::openMenu(QPoint at) {
    // Qt hears that the keyboard went to another program only a moment
    // after it went (in case it comes straight back), and then closes every
    // open menu. A menu opened in that moment, as the click on the icon of
    // a player typing elsewhere can be on a busy machine, would close as soon
    // as it came: then it opens again once Qt has caught up.
    reopenAt_.reset();
    if (QGuiApplication::applicationState() == Qt::ApplicationActive && keyboardElsewhere()) {
        reopenAt_ = at;
    }
    menu_->popup(at);
}

bool QtStatusTray::keyboardElsewhere() {
    if (!x11_) {
        x11_ = XcbRoot::fromQt();
    }
    if (!x11_) {
        return false;
    }
    xcb_connection_t* c = x11_->connection();
    const auto focus = ownedReply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus) {
        return false;
    }
    const QWindowList windows = QGuiApplication::allWindows();
    return std::none_of(windows.begin(), windows.end(), [&](const QWindow* window) {
        return window->handle() != nullptr && window->winId() == focus->focus;
    });
}

bool QtStatusTray::eventFilter(QObject* watched, QEvent* event) {
    // A popup menu holds the keyboard, and shortcuts do not reach the
    // application's shortcut map while it does: the menu's own entries
    // answer their keys here.
    if (watched != menu_.get() || event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (QAction* action : menu_->actions()) {
        if (!action->shortcut().isEmpty() && action->shortcut() == pressed && action->isEnabled()) {
            menu_->close();
            action->trigger();
            return true;
        }
    }
    return false;
}

void QtStatusTray::fillMenu(QMenu& into) {
    using Item = StatusMenu::Item;
    const bool paused = isPaused && isPaused();
    const auto rows = StatusMenu::items(paused, message ? message() : std::nullopt, extraItems.size());
    for (const Item& item : rows) {
        if (const auto* entry = std::get_if<Item::Entry>(&item.row)) {
            QAction* action = into.addAction(qt(UIText::text(entry->key)));
            action->setShortcut(shortcut(entry->keyEquivalent));
            connect(action, &QAction::triggered, this, [this, what = entry->action] {
                switch (what) {
                    case Item::Action::openPanel:
                        if (openPanel) {
                            openPanel();
                        }
                        break;
                    case Item::Action::pause:
                        if (setPaused) {
                            setPaused(!(isPaused && isPaused()));
                        }
                        break;
                    case Item::Action::settings:
                        if (openSettings) {
                            openSettings();
                        }
                        break;
                    case Item::Action::quit:
                        if (quit) {
                            quit();
                        } else {
                            QCoreApplication::quit();
                        }
                        break;
                }
            });
        } else if (const auto* extra = std::get_if<Item::Extra>(&item.row)) {
            QAction* action = into.addAction(qt(extraItems[extra->index].title));
            connect(action, &QAction::triggered, this, [this, index = extra->index] {
                // The list may have changed since the menu opened.
                if (index < extraItems.size() && extraItems[index].action) {
                    extraItems[index].action();
                }
            });
        } else if (const auto* line = std::get_if<Item::Message>(&item.row)) {
            into.addAction(qt(line->text))->setEnabled(false);
        } else {
            into.addSeparator();
        }
    }
}

}  // namespace kestrovan
