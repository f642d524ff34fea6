/*
 * Puts a status icon and its menu on the session bus and answers a host's calls to them. show()
 * exports both objects, claims the service name and then tells the watcher that name. The host
 * reads the picture from the item's properties, as raw pixels or by a name in a small icon theme
 * on disk, and fetches the menu with GetLayout. Its rows are copied from a QMenu that the callback
 * fills, and a row's id leads a click back to its QAction.
 */
#include "shell/StatusNotifierItem.h"

#include "base/AtomicFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QImage>
#include <QKeySequence>
#include <QPixmap>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

namespace kestrovan {

namespace {

// A D-Bus structure of the given fields, in order.
template <typename... Fields>
QDBusArgument& writeStructure(QDBusArgument& argument, const Fields&... fields) {
    argument.beginStructure();
    (argument << ... << fields);
    argument.endStructure();
    return argument;
}

// A D-Bus structure carries no field names, so the fields must come in the order in which the
// matching operator<< wrote them.
template <typename... Fields>
const QDBusArgument& readStructure(const QDBusArgument& argument, Fields&... fields) {
    argument.beginStructure();
    (argument >> ... >> fields);
    argument.endStructure();
    return argument;
}

}  // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap) {
    return writeStructure(argument, pixmap.width, pixmap.height, pixmap.argb);
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap) {
    return readStructure(argument, pixmap.width, pixmap.height, pixmap.argb);
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip) {
    return writeStructure(argument, tip.iconName, tip.pixmaps, tip.title, tip.text);
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip) {
    return readStructure(argument, tip.iconName, tip.pixmaps, tip.title, tip.text);
}

// A D-Bus signature cannot refer to itself, so the children go out as an array of variants, each
// holding a structure of this same kind: (ia{sv}av) at any depth.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayout& layout) {
    argument.beginStructure();
    argument << layout.id << layout.properties;
    // The element type is named up front, which gives an empty list of children its signature too.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const DBusMenuLayout& child : layout.children) {
        argument << QDBusVariant(QVariant::fromValue(child));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayout& layout) {
    argument.beginStructure();
    argument >> layout.id >> layout.properties;
    layout.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // The variant still holds the child in marshalled form; the cast runs this operator on it,
        // and so on down the tree.
        layout.children.push_back(qdbus_cast<DBusMenuLayout>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item) {
    return writeStructure(argument, item.id, item.properties);
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item) {
    return readStructure(argument, item.id, item.properties);
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event) {
    return writeStructure(argument, event.id, event.eventId, event.data, event.timestamp);
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event) {
    return readStructure(argument, event.id, event.eventId, event.data, event.timestamp);
}

namespace {

// The static's initialiser runs once in the process, whichever constructor gets here first. Qt can
// marshal these types only after that.
void registerTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        qDBusRegisterMetaType<DBusMenuLayout>();
        qDBusRegisterMetaType<DBusMenuItemProperties>();
        qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<DBusMenuEventList>();
        qDBusRegisterMetaType<QList<QStringList>>();
        return true;
    }();
    (void)done;
}

// A label as dbusmenu reads it: "_" marks a mnemonic, "__" is a "_".
QString menuLabel(QString text) {
    // Underscores are doubled to stay visible and Qt's mnemonic mark goes: "&Open_file" becomes
    // "Open__file", which a host shows as "Open_file".
    return text.replace(QLatin1Char('_'), QStringLiteral("__")).replace(QLatin1Char('&'), QString());
}

// Qt writes these punctuation keys as the character itself, so they are named by hand; a letter or
// function key already comes out as "Q" or "F5".
QString keyName(int key) {
    switch (key) {
        case Qt::Key_Comma:
            return QStringLiteral("comma");
        case Qt::Key_Period:
            return QStringLiteral("period");
        case Qt::Key_Plus:
            return QStringLiteral("plus");
        case Qt::Key_Minus:
            return QStringLiteral("minus");
        case Qt::Key_Slash:
            return QStringLiteral("slash");
        case Qt::Key_Semicolon:
            return QStringLiteral("semicolon");
        default:
            return QKeySequence(key).toString(QKeySequence::PortableText);
    }
}

}  // namespace

// Ctrl+Shift+, becomes one list: Control, Shift, comma. A shortcut of two presses becomes two
// lists, and an empty one gives none.
QList<QStringList> dbusMenuShortcut(const QKeySequence& sequence) {
    QList<QStringList> presses;
    for (int i = 0; i < sequence.count(); ++i) {
        const QKeyCombination press = sequence[static_cast<uint>(i)];
        QStringList tokens;
        const Qt::KeyboardModifiers modifiers = press.keyboardModifiers();
        if (modifiers & Qt::MetaModifier) {
            tokens << QStringLiteral("Super");
        }
        if (modifiers & Qt::ControlModifier) {
            tokens << QStringLiteral("Control");
        }
        if (modifiers & Qt::AltModifier) {
            tokens << QStringLiteral("Alt");
        }
        if (modifiers & Qt::ShiftModifier) {
            tokens << QStringLiteral("Shift");
        }
        tokens << keyName(press.key());
        presses << tokens;
    }
    return presses;
}

DBusMenuExport::DBusMenuExport(std::function<void(QMenu&)> fill, QObject* parent)
    : QObject(parent), fill_(std::move(fill)) {
    registerTypes();
}

DBusMenuExport::~DBusMenuExport() = default;

// Builds the new rows beside the old and swaps them in only when something sent to the host
// differs. The first call counts as a change even with no rows, as menu_ is still null.
bool DBusMenuExport::refresh() {
    auto menu = std::make_unique<QMenu>();
    if (fill_) {
        fill_(*menu);
    }
    std::vector<Row> rows;
    for (QAction* action : menu->actions()) {
        QVariantMap properties;
        if (action->isSeparator()) {
            properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
        } else {
            properties.insert(QStringLiteral("label"), menuLabel(action->text()));
            if (!action->isEnabled()) {
                properties.insert(QStringLiteral("enabled"), false);
            }
            if (!action->shortcut().isEmpty()) {
                properties.insert(QStringLiteral("shortcut"),
                                  QVariant::fromValue(dbusMenuShortcut(action->shortcut())));
            }
        }
        rows.push_back({0, properties, action});
    }
    // Rows are compared by position and by properties alone; a change in an action that reaches
    // none of them, such as its icon, does not count.
    const bool same = menu_ && rows.size() == rows_.size() &&
                      std::equal(rows.begin(), rows.end(), rows_.begin(),
                                 [](const Row& a, const Row& b) { return a.properties == b.properties; });
    if (same) {
        // The actions stay those of the layout the host has: their callbacks
        // read the game's state when chosen.
        return false;
    }
    // The whole layout gets new numbers, not just the changed rows: once rows 1 to 4 are replaced
    // by 5 to 8, a late click on 3 finds no row and cannot trigger what now stands in its place.
    for (Row& row : rows) {
        row.id = nextId_++;
    }
    rows_ = std::move(rows);
    menu_ = std::move(menu);
    ++revision_;
    // Parent 0 marks the whole layout as out of date. The GetLayout() that follows refreshes
    // again, but equal rows end there without a second signal.
    Q_EMIT LayoutUpdated(revision_, 0);
    return true;
}

// A known row has at least a type or a label, so an empty map means an unknown id; EventGroup()
// relies on that.
QVariantMap DBusMenuExport::propertiesOf(int id) const {
    if (id == 0) {
        return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
    }
    for (const Row& row : rows_) {
        if (row.id == id) {
            return row.properties;
        }
    }
    return {};
}

// Refreshes first, so that the revision returned belongs to the rows sent with it. Rows go out
// without children: depth 1 and the unlimited -1 give the same answer, 0 gives the root without
// rows, and another id gives that row alone. The filter of property names is not used.
uint DBusMenuExport::GetLayout(int parentId, int recursionDepth, const QStringList&, DBusMenuLayout& layout) {
    if (parentId == 0) {
        refresh();
    }
    layout.id = parentId;
    layout.properties = propertiesOf(parentId);
    layout.children.clear();
    if (parentId == 0 && recursionDepth != 0) {
        for (const Row& row : rows_) {
            layout.children.push_back({row.id, row.properties, {}});
        }
    }
    return revision_;
}

// Refreshes only if the menu was not filled before: on a later call that could renumber the rows
// and leave the ids asked about unknown. An unknown id still gets an entry, with an empty map.
QList<DBusMenuItemProperties> DBusMenuExport::GetGroupProperties(const QList<int>& ids, const QStringList&) {
    if (!menu_) {
        refresh();
    }
    DBusMenuItemPropertiesList out;
    for (const int id : ids) {
        out.append({id, propertiesOf(id)});
    }
    return out;
}

QDBusVariant DBusMenuExport::GetProperty(int id, const QString& name) {
    return QDBusVariant(propertiesOf(id).value(name));
}

// The action is asked again whether it is enabled, as that may have changed since the row was
// sent. True means queued, not yet run.
bool DBusMenuExport::activate(int id) {
    for (const Row& row : rows_) {
        if (row.id == id && row.action && row.action->isEnabled() && !row.action->isSeparator()) {
            // After the host's call has its answer.
            QTimer::singleShot(0, row.action.data(), [action = row.action] {
                // The lambda has its own QPointer: a refresh may have replaced rows_ and deleted
                // the action by now, and then the choice is dropped.
                if (action) {
                    action->trigger();
                }
            });
            return true;
        }
    }
    return false;
}

void DBusMenuExport::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    if (eventId == QStringLiteral("clicked")) {
        activate(id);
    }
}

// Returns the ids it does not know and handles the rest. A click on the root does nothing, since
// rows are numbered from 1. Triggers are only queued, so rows_ stays as it is during the loop.
QList<int> DBusMenuExport::EventGroup(const QList<DBusMenuEvent>& events) {
    QList<int> unknown;
    for (const DBusMenuEvent& event : events) {
        if (event.id != 0 && propertiesOf(event.id).isEmpty()) {
            unknown << event.id;
        } else if (event.eventId == QStringLiteral("clicked")) {
            activate(event.id);
        }
    }
    return unknown;
}

// True asks the host to fetch the layout again.
bool DBusMenuExport::AboutToShow(int id) {
    return id == 0 && refresh();
}

QList<int> DBusMenuExport::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    idErrors.clear();
    QList<int> updates;
    if (ids.contains(0) && refresh()) {
        updates << 0;
    }
    return updates;
}

namespace {

// The size sent is the one QIcon really gave, which may differ from the side asked for. Pixels are
// swapped to network order: 0xFF102030 goes out as the bytes FF 10 20 30 on any machine. A 22 by
// 22 picture takes 22 * 22 * 4 = 1936 bytes.
SniPixmaps pixmapsOf(const QIcon& icon, const QList<int>& sizes) {
    SniPixmaps out;
    for (const int side : sizes) {
        const QImage image = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
        SniPixmap pixmap{image.width(), image.height(), {}};
        pixmap.argb.resize(static_cast<qsizetype>(image.width()) * image.height() * 4);
        auto* to = reinterpret_cast<quint32*>(pixmap.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* from = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                *to++ = qToBigEndian(from[x]);
            }
        }
        out.append(pixmap);
    }
    return out;
}

}  // namespace

StatusNotifierItem::StatusNotifierItem(const QIcon& icon, const QList<int>& sizes, std::function<void(QMenu&)> fill,
                                       QObject* parent)
    : QObject(parent),
      service_(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(::getpid())),
      sizes_(sizes),
      pixmaps_(pixmapsOf(icon, sizes)),
      menu_(std::move(fill)) {
    registerTypes();
    writeTheme(icon);
}

StatusNotifierItem::~StatusNotifierItem() {
    hide();
    // An empty path would make QDir mean the working directory, and that would be deleted.
    if (!themePath_.isEmpty()) {
        QDir(themePath_).removeRecursively();
    }
}

QList<int> StatusNotifierItem::themeSizes() const {
    QList<int> sides;
    for (int side = 16; side <= 64; side += 2) {
        sides.append(side);
    }
    for (const int side : sizes_) {
        if (!sides.contains(side)) {
            sides.append(side);
        }
    }
    std::sort(sides.begin(), sides.end());
    return sides;
}

namespace {

QString themeFolder(int side) {
    return QStringLiteral("%1x%1/apps").arg(side);
}

// writeFileAtomically() gives a value that tests true on failure, so it is turned round: true here
// means written.
bool writeAtomically(const QString& path, const QByteArray& bytes) {
    return !writeFileAtomically(QFile::encodeName(path).toStdString(), std::string_view(bytes.data(), bytes.size()));
}

// The theme's folder, in the user's runtime folder, private to the user
// and new for each item.
QString makeThemeRoot() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) {
        return {};
    }
    QByteArray root = QFile::encodeName(runtime + QStringLiteral("/kestrovan-tray-XXXXXX"));
    // mkdtemp makes it 0700.
    if (::mkdtemp(root.data()) == nullptr) {
        return {};
    }
    return QFile::decodeName(root);
}

// Pictures are numbered across the process: no two items name two pictures alike.
int nextPicture() {
    static int pictures = 0;
    return ++pictures;
}

}  // namespace

// The first call makes the folder and its index; later ones only exchange the picture. If the
// folder cannot be made, themePath_ and iconName_ stay empty, and the next setIcon() tries again.
void StatusNotifierItem::writeTheme(const QIcon& icon) {
    const QList<int> sides = themeSizes();
    if (themePath_.isEmpty()) {
        const QString root = makeThemeRoot();
        if (root.isEmpty()) {
            return;
        }
        QStringList folders;
        QString sections;
        for (const int side : sides) {
            folders << themeFolder(side);
            sections +=
                QStringLiteral("\n[%1]\nSize=%2\nContext=Applications\nType=Fixed\n").arg(themeFolder(side)).arg(side);
            QDir().mkpath(root + QStringLiteral("/hicolor/") + themeFolder(side));
        }
        const QByteArray index = QStringLiteral("[Icon Theme]\nName=hicolor\nComment=%1\nDirectories=%2\n%3")
                                     .arg(QCoreApplication::applicationName(), folders.join(QLatin1Char(',')), sections)
                                     .toUtf8();
        if (!writeAtomically(root + QStringLiteral("/hicolor/index.theme"), index)) {
            QDir(root).removeRecursively();
            return;
        }
        // Set only once the index is written, so iconThemePath() does not name a folder without
        // one.
        themePath_ = root;
    }
    const QString previous = iconName_;
    const QString name = QStringLiteral("kestrovan-%1-%2").arg(::getpid()).arg(nextPicture());
    const auto pathOf = [&](int side, const QString& picture) {
        return themePath_ + QStringLiteral("/hicolor/") + themeFolder(side) + QLatin1Char('/') + picture +
               QStringLiteral(".png");
    };
    bool written = true;
    for (const int side : sides) {
        // Device pixels, whatever the screen's ratio: the host asks for those.
        const QImage image = icon.pixmap(QSize(side, side), 1.0).toImage();
        QByteArray png;
        QBuffer buffer(&png);
        // All sides or none: after one failure the rest are skipped. An icon that yields 32 by 32
        // when asked for 64 fails too, as it does not fit its folder's size.
        written = written && image.size() == QSize(side, side) && buffer.open(QIODevice::WriteOnly) &&
                  image.save(&buffer, "PNG") && writeAtomically(pathOf(side, name), png);
    }
    // The old files go in either case. After a failure the sides already written go too, and the
    // empty name leaves the host with the pixmaps.
    iconName_ = written ? name : QString();
    for (const int side : sides) {
        if (!previous.isEmpty()) {
            QFile::remove(pathOf(side, previous));
        }
        if (!written) {
            QFile::remove(pathOf(side, name));
        }
    }
}

QString StatusNotifierItem::id() const {
    return QCoreApplication::applicationName();
}

QString StatusNotifierItem::title() const {
    return QCoreApplication::applicationName();
}

SniToolTip StatusNotifierItem::toolTip() const {
    return {QString(), {}, title(), QString()};
}

QDBusObjectPath StatusNotifierItem::menu() const {
    return QDBusObjectPath(QString::fromLatin1(menuPath));
}

bool StatusNotifierItem::show() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    if (!shown_) {
        constexpr auto exported =
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties;
        // The objects come before the name, so whoever sees the name can already call them. A
        // failure at any step goes through hide(), which takes back what was done.
        if (!bus.registerObject(QString::fromLatin1(itemPath), this, exported) ||
            !bus.registerObject(QString::fromLatin1(menuPath), &menu_, exported) || !bus.registerService(service_)) {
            hide();
            return false;
        }
        shown_ = true;
    }
    return registerWithWatcher();
}

// True says that the message was handed to the connection, not that a watcher exists or took the
// item.
bool StatusNotifierItem::registerWithWatcher() {
    QDBusMessage call = QDBusMessage::createMethodCall(watcherService, watcherPath, watcherService,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << service_;
    // Without waiting: the watcher may be the host, busy drawing.
    return QDBusConnection::sessionBus().send(call);
}

// Also runs after a partial show() and from the destructor, so it does not ask what was
// registered.
void StatusNotifierItem::hide() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    bus.unregisterService(service_);
    bus.unregisterObject(QString::fromLatin1(menuPath));
    bus.unregisterObject(QString::fromLatin1(itemPath));
    shown_ = false;
}

// Both forms of the picture are renewed before the signal, as the host reads the properties again
// on hearing it.
void StatusNotifierItem::setIcon(const QIcon& icon) {
    pixmaps_ = pixmapsOf(icon, sizes_);
    writeTheme(icon);
    Q_EMIT NewIcon();
}

void StatusNotifierItem::ContextMenu(int x, int y) {
    if (contextMenuRequested) {
        contextMenuRequested(x, y);
    }
}

void StatusNotifierItem::Activate(int, int) {
    if (activated) {
        activated();
    }
}

// Empty, but present: a host that calls it gets a plain reply rather than an unknown-method error.
void StatusNotifierItem::SecondaryActivate(int, int) {}

void StatusNotifierItem::Scroll(int, const QString&) {}

}  // namespace kestrovan
