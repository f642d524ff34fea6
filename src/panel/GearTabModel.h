#pragma once

// What the Gear tab shows of a snapshot: the three slot cards, the backpack
// grid (items in order, then empty cells up to the capacity, an upgrade flag
// on each better item), the forge box and the look row, and the hover card of
// a gear entry. Entries are named by keys: "slot:<n>" for a slot in slot
// order, "backpack:<n>" for a grid position. Clicks go to the hooks.

#include "game/Snapshot.h"
#include "viewdata/GearModel.h"

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

namespace kestrovan {

// The key of a gear entry, and back; none for a key that names no entry.
QString gearHoverKey(const GearHover& hover);
std::optional<GearHover> gearHover(const QString& key);

class GearTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(QVariantList slotCards READ slotCards NOTIFY changed)
    Q_PROPERTY(QVariantList cells READ cells NOTIFY changed)
    Q_PROPERTY(QString backpackHeader READ backpackHeader NOTIFY changed)
    Q_PROPERTY(QString forgeLevel READ forgeLevel NOTIFY changed)
    Q_PROPERTY(QString forgeBonus READ forgeBonus NOTIFY changed)
    Q_PROPERTY(QString forgeButton READ forgeButton NOTIFY changed)
    Q_PROPERTY(bool forgeEnabled READ forgeEnabled NOTIFY changed)
    Q_PROPERTY(QString shownHovered READ shownHovered NOTIFY changed)

public:
    std::function<void(std::int64_t)> equip = [](std::int64_t) {};
    std::function<void()> forge = [] {};
    std::function<void()> openLook = [] {};

    explicit GearTabModel(QObject* parent = nullptr) : QObject(parent) {}
    // The snapshot and the entry whose card shows while the pointer is over none.
    void setSnapshot(const Snapshot& snapshot, const std::optional<GearHover>& shownHovered = std::nullopt);

    // Per slot in order: key, label, icon, hasItem, name, nameColor, bonus, border.
    QVariantList slotCards() const { return slotCards_; }
    // Per grid position: key, hasItem, icon, border, upgrade.
    QVariantList cells() const { return cells_; }
    QString backpackHeader() const { return backpackHeader_; }
    QString forgeLevel() const { return QString::fromStdString(forge_.level); }
    QString forgeBonus() const { return QString::fromStdString(forge_.bonus); }
    QString forgeButton() const { return QString::fromStdString(forge_.button); }
    bool forgeEnabled() const { return forge_.enabled; }
    QString shownHovered() const { return shownHovered_; }

    // The hover card of an entry: icon, title, color, lines ({text, color});
    // empty for an empty slot or cell and for an unknown key.
    Q_INVOKABLE QVariantMap hoverCard(const QString& key) const;
    // Equips the item of a grid position; nothing for an empty one.
    Q_INVOKABLE void requestEquip(int position) const;
    Q_INVOKABLE void requestForge() const { forge(); }
    Q_INVOKABLE void requestOpenLook() const { openLook(); }

Q_SIGNALS:
    void changed();

private:
    std::optional<RunState> run_;
    QVariantList slotCards_;
    QVariantList cells_;
    QString backpackHeader_;
    GearModel::ForgeBox forge_;
    QString shownHovered_;
};

}  // namespace kestrovan
