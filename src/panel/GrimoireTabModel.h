#pragma once

// What the Grimoire tab shows of a snapshot: its sections (all six, or from
// the classes on), each with its caption and tiles, and the hover card of a
// tile. Tiles are named by their place, "<section>:<entry>", never by their
// key, so two entries with one key (a hand-edited save) stay two tiles.

#include "game/Snapshot.h"
#include "hibit/HeroLook.h"
#include "viewdata/GrimoireModel.h"

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan {

class PanelArtProvider;

class GrimoireTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(QString shownHovered READ shownHovered NOTIFY changed)

public:
    std::function<void()> openSpirits = [] {};

    // The provider hands out the looks of the class busts.
    explicit GrimoireTabModel(PanelArtProvider& provider, QObject* parent = nullptr)
        : QObject(parent), provider_(provider) {}

    // The snapshot, the saved looks (for the class busts), whether the book
    // starts at the classes, and the key of an entry whose card shows
    // without the pointer.
    void setSnapshot(const Snapshot& snapshot, const Appearance& appearance, bool startsAtClasses,
                     const std::optional<std::string>& shownHovered = std::nullopt);

    // Per section: kind, header, topSpace, noBosses (a bosses section without
    // entries), tiles (tile, key, discovered, hoverable, hint, icon, border, badge, label).
    QVariantList sections() const { return sections_; }
    // The tile shown without the pointer, or "".
    QString shownHovered() const { return shownHovered_; }

    // The hover card of a tile: icon ("" for "?"), title, color, border, lines ({text, color}); empty for none.
    Q_INVOKABLE QVariantMap hoverCard(const QString& tile) const;
    // A click on a tile: the spirit hint opens the Spirits tab; others do nothing.
    Q_INVOKABLE void activate(const QString& tile) const;

    static QString tileName(const GrimoireTile& tile);
    static std::optional<GrimoireTile> tile(const QString& name);

Q_SIGNALS:
    void changed();

private:
    const GrimoireEntry* entry(const QString& tile) const;
    QString icon(const GrimoireEntry& entry) const;

    PanelArtProvider& provider_;
    std::optional<GameState> state_;
    Appearance appearance_;
    std::int64_t bossEvery_ = 1;
    std::vector<GrimoireSection> shown_;
    QVariantList sections_;
    QString shownHovered_;
};

}  // namespace kestrovan
