#pragma once

// The status icon as a StatusNotifierItem on the session bus, with its menu
// exported as a com.canonical.dbusmenu for the host to draw. Qt's own item
// would do for the icon, but the menu it exports names the "," of Ctrl+, by
// the character, which hosts drawing with GTK (xfce4-panel) cannot read, and
// such a host never asks the item for its menu any other way: so both are
// made here. The menu's rows come from a callback that fills a QMenu with the
// game's actions; a host's choice triggers the action of that row.

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace kestrovan {

// An icon picture as StatusNotifier sends it: ARGB32 in network byte order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using SniPixmaps = QList<SniPixmap>;

struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString text;
};

// One node of a dbusmenu layout: its id, properties and children.
struct DBusMenuLayout {
    int id = 0;
    QVariantMap properties;
    std::vector<DBusMenuLayout> children;
};

struct DBusMenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemPropertiesList = QList<DBusMenuItemProperties>;

struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayout& layout);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayout& layout);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event);

// The shortcut of an action as dbusmenu names it: the modifiers, then the
// key by its X keysym name ("comma", not ","), one list per key press.
QList<QStringList> dbusMenuShortcut(const QKeySequence& sequence);

// The menu's object (/MenuBar).
class DBusMenuExport : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    explicit DBusMenuExport(std::function<void(QMenu&)> fill, QObject* parent = nullptr);
    ~DBusMenuExport() override;

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

    // Fills the rows again from the callback; whether they changed (the host
    // is then told to fetch the layout again).
    bool refresh();

public Q_SLOTS:
    // (Types in full: the bus looks the signatures' type names up.)
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   kestrovan::DBusMenuLayout& layout);
    QList<kestrovan::DBusMenuItemProperties> GetGroupProperties(const QList<int>& ids,
                                                                const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const QList<kestrovan::DBusMenuEvent>& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

Q_SIGNALS:
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    struct Row {
        int id = 0;
        QVariantMap properties;
        QPointer<QAction> action;
    };
    QVariantMap propertiesOf(int id) const;
    bool activate(int id);

    std::function<void(QMenu&)> fill_;
    // The menu whose actions the rows trigger; none before the first fill.
    std::unique_ptr<QMenu> menu_;
    std::vector<Row> rows_;
    uint revision_ = 0;
    int nextId_ = 1;
};

// The item's object (/StatusNotifierItem).
class StatusNotifierItem : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(uint WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(kestrovan::SniPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyText)
    Q_PROPERTY(kestrovan::SniPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyText)
    Q_PROPERTY(kestrovan::SniPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyText)
    Q_PROPERTY(kestrovan::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
public:
    static constexpr const char* itemPath = "/StatusNotifierItem";
    static constexpr const char* menuPath = "/MenuBar";
    // The watcher items register with (its service, object and interface).
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* watcherPath = "/StatusNotifierWatcher";

    // `fill` fills a menu with the game's rows; `sizes` are the sides the
    // picture is sent at. The picture is also written as an icon theme of
    // its own, at every side in `themeSizes`, for hosts that look the icon
    // up by name at their own size (xfce4-panel takes the largest picture
    // sent and scales it smoothly).
    StatusNotifierItem(const QIcon& icon, const QList<int>& sizes, std::function<void(QMenu&)> fill,
                       QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Puts the item on the bus and registers it with the watcher; again
    // after the watcher restarts.
    bool show();
    // Takes it off the bus: the watcher drops it.
    void hide();
    bool shown() const { return shown_; }
    // A new picture, under a new name: hosts keep icons by name.
    void setIcon(const QIcon& icon);
    QString serviceName() const { return service_; }
    // The sides the theme holds: every even side from 16 to 64, and `sizes`.
    QList<int> themeSizes() const;

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const;
    QString title() const;
    QString status() const { return QStringLiteral("Active"); }
    uint windowId() const { return 0; }
    QString emptyText() const { return {}; }
    // Empty when the theme could not be written: hosts use the pixmaps.
    QString iconThemePath() const { return themePath_; }
    QString iconName() const { return iconName_; }
    SniPixmaps iconPixmap() const { return pixmaps_; }
    SniPixmaps noPixmaps() const { return {}; }
    SniToolTip toolTip() const;
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const;

    // A click opens the panel (`activated`); hosts that draw no menu of
    // their own ask for it (`contextMenuRequested`).
    std::function<void()> activated;
    std::function<void(int x, int y)> contextMenuRequested;

public Q_SLOTS:
    void ContextMenu(int x, int y);
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void Scroll(int delta, const QString& orientation);

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    bool registerWithWatcher();
    // Writes the picture into the theme under a new name and drops the
    // previous one; on failure the item names no icon.
    void writeTheme(const QIcon& icon);

    QString service_;
    QList<int> sizes_;
    SniPixmaps pixmaps_;
    // The theme's folder, in the user's runtime folder, and the picture's
    // name in it.
    QString themePath_;
    QString iconName_;
    DBusMenuExport menu_;
    bool shown_ = false;
};

}  // namespace kestrovan

Q_DECLARE_METATYPE(kestrovan::SniPixmap)
Q_DECLARE_METATYPE(kestrovan::SniToolTip)
Q_DECLARE_METATYPE(kestrovan::DBusMenuLayout)
Q_DECLARE_METATYPE(kestrovan::DBusMenuItemProperties)
Q_DECLARE_METATYPE(kestrovan::DBusMenuEvent)
