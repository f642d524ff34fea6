/*
 * Turns a game snapshot into the lists and strings that QML shows for worn gear, the backpack and
 * the forge. setSnapshot keeps the run and rebuilds every list before a single changed signal.
 * Each card and cell carries a key, which QML hands back to hoverCard; that parses the key and
 * looks the item up in the kept run. Until the first snapshot there is no run, so hover cards are
 * empty and equip requests do nothing.
 */
#include "panel/GearTabModel.h"

#include "base/Enum.h"
#include "core/Rules.h"
#include "panel/PanelStyle.h"
#include "panel/QtText.h"
#include "text/GameText.h"
#include "text/UIText.h"
#include "viewdata/PanelModel.h"

namespace kestrovan {

namespace {

// The icon is only an image address; the slot's raw value and the type index are its last two
// parts.
QString itemIcon(Slot slot, std::int64_t typeIndex) {
    return QStringLiteral("image://panelart/item/%1/%2").arg(toQString(std::string(rawValue(slot)))).arg(typeIndex);
}

}  // namespace

// Must stay the inverse of gearHover: whatever prefix and number are written here are parsed
// there.
QString gearHoverKey(const GearHover& hover) {
    if (const auto* slot = std::get_if<Slot>(&hover.entry)) {
        return QStringLiteral("slot:%1").arg(static_cast<int>(*slot));
    }
    return QStringLiteral("backpack:%1").arg(std::get<std::int64_t>(hover.entry));
}

// Splits at the first colon, so "backpack:4" gives position 4, while "backpack", "backpack:" and
// "backpack:-1" give none.
std::optional<GearHover> gearHover(const QString& key) {
    const auto colon = key.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        return std::nullopt;
    }
    bool ok = false;
    const qlonglong number = key.mid(colon + 1).toLongLong(&ok);
    if (!ok || number < 0) {
        return std::nullopt;
    }
    const QStringView kind = QStringView(key).left(colon);
    // The bound comes before the cast so that no number outside the enum becomes a Slot: with
    // three slots, "slot:2" is the last valid one. Backpack positions have no upper bound here, as
    // the key alone does not tell how many there are.
    if (kind == QLatin1String("slot") && number < static_cast<qlonglong>(caseCount<Slot>())) {
        return GearHover::slot(static_cast<Slot>(number));
    }
    if (kind == QLatin1String("backpack")) {
        return GearHover::backpack(number);
    }
    return std::nullopt;
}

void GearTabModel::setSnapshot(const Snapshot& snapshot, const std::optional<GearHover>& shownHovered) {
    // The run is held by value because hoverCard and requestEquip use it after this call has
    // returned.
    run_ = snapshot.state.run;
    const RunState& run = *run_;
    const Rules& rules = Rules::standard();
    const Locale locale = Locale::current();

    slotCards_.clear();
    for (Slot slot : allCases<Slot>()) {
        const auto& worn = run.equipment[slot];
        QVariantMap card;
        card["key"] = gearHoverKey(GearHover::slot(slot));
        card["label"] = toQString(GameText::name(slot));
        card["hasItem"] = worn.has_value();
        // An empty slot still gets an icon address, with type index 0; a backpack cell without an
        // item gets an empty string instead.
        card["icon"] = itemIcon(slot, worn ? worn->typeIndex : 0);
        card["name"] = worn ? toQString(GameText::itemName(*worn)) : QString();
        card["nameColor"] = worn ? PanelStyle::color(worn->rarity) : PanelStyle::ink3();
        card["bonus"] = worn ? toQString(PanelModel::bonusText(slot, worn->power)) : QString();
        card["border"] = worn ? PanelStyle::color(worn->rarity) : PanelStyle::gap();
        slotCards_.push_back(card);
    }

    cells_.clear();
    const auto cells = PanelModel::backpackCells(run.backpack, snapshot.upgradeFlags, rules.backpackCapacity);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto& cell = cells[i];
        QVariantMap entry;
        // The key holds the grid index, which requestEquip also uses as the index into the
        // backpack, so both must keep the same order.
        entry["key"] = gearHoverKey(GearHover::backpack(static_cast<std::int64_t>(i)));
        entry["hasItem"] = cell.has_value();
        entry["icon"] = cell ? itemIcon(cell->item.slot, cell->item.typeIndex) : QString();
        entry["border"] = cell ? PanelStyle::color(cell->item.rarity) : PanelStyle::gap();
        entry["upgrade"] = cell && cell->isUpgrade;
        cells_.push_back(entry);
    }

    backpackHeader_ =
        toQString(UIText::text(UIText::Key::gearBackpack,
                               textArguments(TextArgument::count(static_cast<std::int64_t>(run.backpack.size())),
                                             TextArgument::count(rules.backpackCapacity)),
                               locale));
    forge_ = GearModel::forgeBox(run.gold, run.forgeLevel);
    shownHovered_ = shownHovered ? gearHoverKey(*shownHovered) : QString();
    // Emitted last: all properties share this signal, and QML must not read a mix of old and new
    // values.
    Q_EMIT changed();
}

QVariantMap GearTabModel::hoverCard(const QString& key) const {
    const auto hover = gearHover(key);
    if (!hover || !run_) {
        return {};
    }
    // A well-formed key can still name an empty slot or a position without an item; the lookup
    // then yields nothing and the card stays empty.
    const auto hovered = GearModel::item(*run_, *hover);
    if (!hovered) {
        return {};
    }
    const Item& item = hovered->item;
    QVariantList lines;
    for (const GearCardLine& line : GearModel::lines(item, hovered->equipped, hovered->inBackpack)) {
        lines.push_back(
            QVariantMap{{"text", toQString(line.text)}, {"color", PanelStyle::color(GearModel::color(line.tone))}});
    }
    return {{"icon", itemIcon(item.slot, item.typeIndex)},
            {"title", toQString(GameText::itemName(item))},
            {"color", PanelStyle::color(item.rarity)},
            {"lines", lines}};
}

void GearTabModel::requestEquip(int position) const {
    // The sign is checked before the cast, since a negative position would turn into a huge
    // unsigned one. The hook receives the item's id, not its position.
    if (run_ && position >= 0 && static_cast<std::size_t>(position) < run_->backpack.size()) {
        equip(run_->backpack[static_cast<std::size_t>(position)].id);
    }
}

}  // namespace kestrovan
