#include "shell/QtStatusTray.h"

#include "app/StatusIconArt.h"
#include "app/StatusMenu.h"
#include "desktop/Notice.h"
#include "desktop/ScreenSpace.h"
#include "shell/NoticeOnce.h"
#include "text/UIText.h"
#include "viewdata/PanelPalette.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>

#include <algorithm>
#include <variant>

namespace kestrovan {

namespace {

constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";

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
    delay_.setSingleShot(true);
    connect(&delay_, &QTimer::timeout, this, &QtStatusTray::createTrayIcon);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        desktopNotice("no session bus: the status icon waits for an XEmbed tray");
    } else {
        watcher_ =
            std::make_unique<QDBusServiceWatcher>(watcherService, bus, QDBusServiceWatcher::WatchForRegistration);
        connect(watcher_.get(), &QDBusServiceWatcher::serviceRegistered, this, &QtStatusTray::createTrayIcon);
        if (bus.interface() && bus.interface()->isServiceRegistered(watcherService)) {
            createTrayIcon();
            return;
        }
    }
    delay_.start(trayDelayMs);
}

QtStatusTray::~QtStatusTray() = default;

void QtStatusTray::createTrayIcon() {
    if (tray_) {
        return;
    }
    delay_.stop();
    // This may run inside the watcher's own signal: it goes once that returns.
    if (watcher_) {
        watcher_.release()->deleteLater();
    }
    tray_ = new QSystemTrayIcon(icon(icon_), this);
    tray_->setContextMenu(menu_.get());
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            menu_->popup(QCursor::pos());
        }
    });
    if (visible_) {
        tray_->show();
    }
    static bool saidNoTray = false;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        noticeOnce(saidNoTray, "no tray on this desktop: the status menu opens from the strip");
    }
}

QIcon QtStatusTray::icon(StatusIcon which) {
    const auto cached = icons_.find(which);
    if (cached != icons_.end()) {
        return cached->second;
    }
    const StatusIconMask ink = mask(which, library_);
    const int rows = static_cast<int>(ink.size());
    const int columns = ink.empty() ? 0 : static_cast<int>(ink.front().size());
    // The template's ink takes the panel's text colour.
    const PanelRgb colour = panelPalette[static_cast<std::size_t>(PanelColor::ink)].rgb;
    const QRgb inkPixel = qRgba(colour.r, colour.g, colour.b, 255);
    QIcon made;
    for (const int side : iconSizes) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        if (rows > 0 && columns > 0) {
            // Whole pixels only: the largest integer scale that fits, centred.
            const int scale = std::max(1, std::min(side / columns, side / rows));
            const int left = (side - columns * scale) / 2;
            const int top = (side - rows * scale) / 2;
            for (int y = 0; y < rows * scale && top + y < side; ++y) {
                for (int x = 0; x < columns * scale && left + x < side; ++x) {
                    if (top + y >= 0 && left + x >= 0 &&
                        ink[static_cast<std::size_t>(y / scale)][static_cast<std::size_t>(x / scale)]) {
                        image.setPixel(left + x, top + y, inkPixel);
                    }
                }
            }
        }
        made.addPixmap(QPixmap::fromImage(image));
    }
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
}

void QtStatusTray::setVisible(bool visible) {
    if (visible == visible_) {
        return;
    }
    visible_ = visible;
    if (tray_) {
        tray_->setVisible(visible);
    }
}

bool QtStatusTray::isShown() const {
    return tray_ && tray_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void QtStatusTray::popUpMenu(Point at) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRectF place = toQt(Rect{at.x, at.y, 0, 0}, screen ? screen->geometry() : QRect());
    menu_->popup(place.topLeft().toPoint());
}

void QtStatusTray::rebuildMenu() {
    using Item = StatusMenu::Item;
    menu_->clear();
    const bool paused = isPaused && isPaused();
    const auto rows = StatusMenu::items(paused, message ? message() : std::nullopt, extraItems.size());
    for (const Item& item : rows) {
        if (const auto* entry = std::get_if<Item::Entry>(&item.row)) {
            QAction* action = menu_->addAction(qt(UIText::text(entry->key)));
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
            QAction* action = menu_->addAction(qt(extraItems[extra->index].title));
            connect(action, &QAction::triggered, this, [this, index = extra->index] {
                // The list may have changed since the menu opened.
                if (index < extraItems.size() && extraItems[index].action) {
                    extraItems[index].action();
                }
            });
        } else if (const auto* line = std::get_if<Item::Message>(&item.row)) {
            menu_->addAction(qt(line->text))->setEnabled(false);
        } else {
            menu_->addSeparator();
        }
    }
}

}  // namespace kestrovan
