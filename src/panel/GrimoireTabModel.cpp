/*
 * Prepares the sections, tiles and hover cards of the book for QML. setSnapshot stores the state,
 * looks and boss interval first, because the icons and labels built afterwards read them, and
 * emits changed once everything is in place. Tile names are indexes into shown_, so hoverCard and
 * activate resolve a name through entry against the same sections the tiles were built from.
 */
#include "panel/GrimoireTabModel.h"

#include "base/Enum.h"
#include "panel/PanelArtProvider.h"
#include "panel/PanelStyle.h"
#include "panel/QtText.h"

namespace kestrovan {

namespace {

QColor tint(const PanelTint& value) {
    // The generic lambda lets each alternative of the variant pick its own PanelStyle::color
    // overload; an alternative without one fails to compile.
    return std::visit([](const auto& v) { return PanelStyle::color(v); }, value);
}

// Scales the alpha already there instead of replacing it: an opaque colour at 0.6 ends at 0.6, a
// half-transparent one at 0.3.
QColor faded(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

}  // namespace

QString GrimoireTabModel::tileName(const GrimoireTile& tile) {
    return QStringLiteral("%1:%2").arg(tile.section).arg(tile.entry);
}

// Checks the form only: "2:5" gives section 2, entry 5, while "2", "2:5:1" and "2:x" give none.
// Whether such a tile exists is left to entry.
std::optional<GrimoireTile> GrimoireTabModel::tile(const QString& name) {
    const auto parts = name.split(QLatin1Char(':'));
    if (parts.size() != 2) {
        return std::nullopt;
    }
    bool sectionOk = false;
    bool entryOk = false;
    const qulonglong section = parts[0].toULongLong(&sectionOk);
    const qulonglong entry = parts[1].toULongLong(&entryOk);
    if (!sectionOk || !entryOk) {
        return std::nullopt;
    }
    return GrimoireTile{static_cast<std::size_t>(section), static_cast<std::size_t>(entry)};
}

// The bounds are tested section first, since the entry test indexes that section. The pointer
// leads into shown_ and must not be kept past the next setSnapshot, which replaces the vector.
const GrimoireEntry* GrimoireTabModel::entry(const QString& name) const {
    const auto at = tile(name);
    if (!at || at->section >= shown_.size() || at->entry >= shown_[at->section].entries.size()) {
        return nullptr;
    }
    return &shown_[at->section].entries[at->entry];
}

// Builds an image address under the provider's name, with a path that depends on the kind of
// sprite. A sprite of no kind handled here gives an empty string.
QString GrimoireTabModel::icon(const GrimoireEntry& entry) const {
    const GrimoireSprite sprite = GrimoireCell::sprite(entry, bossEvery_);
    const QString base = QStringLiteral("image://%1/").arg(QString::fromLatin1(PanelArtProvider::name));
    if (const auto* portrait = std::get_if<grimoire_sprite::Portrait>(&sprite)) {
        return base + QStringLiteral("portrait/") + toQString(portrait->sprite);
    }
    if (std::holds_alternative<grimoire_sprite::Star>(sprite)) {
        return base + QStringLiteral("star");
    }
    // A class bust depends on the saved looks as well as the class. The remap is handed to the
    // provider, and what remember returns stands for it in the address.
    if (const auto* heroClass = std::get_if<HeroClass>(&sprite)) {
        const ArtRemap remap = HeroLook::remap(*heroClass, appearance_, state_ ? &*state_ : nullptr);
        return base + QStringLiteral("bust/%1/%2")
                          .arg(toQString(std::string(rawValue(*heroClass))))
                          .arg(provider_.remember(remap));
    }
    if (const auto* boss = std::get_if<BossKind>(&sprite)) {
        return base + QStringLiteral("bosshead/") + toQString(std::string(rawValue(*boss)));
    }
    return {};
}

void GrimoireTabModel::setSnapshot(const Snapshot& snapshot, const Appearance& appearance, bool startsAtClasses,
                                   const std::optional<std::string>& shownHovered) {
    // These members come before the loop: icon reads state_, appearance_ and bossEvery_, and would
    // otherwise draw on the previous snapshot.
    state_ = snapshot.state;
    appearance_ = appearance;
    bossEvery_ = snapshot.bossEvery;
    shown_ = GrimoireModel::shownSections(*state_, startsAtClasses);

    sections_.clear();
    for (std::size_t s = 0; s < shown_.size(); ++s) {
        const GrimoireSection& section = shown_[s];
        QVariantList tiles;
        for (std::size_t e = 0; e < section.entries.size(); ++e) {
            const GrimoireEntry& entry = section.entries[e];
            const bool hint = std::holds_alternative<grimoire::SpiritHint>(entry.content);
            // An undiscovered entry or a spirit hint gets neither icon nor badge, so the tile does
            // not give away what it stands for.
            const bool pictured = entry.discovered && !hint;
            const auto* boss = std::get_if<grimoire::Boss>(&entry.content);
            // The name is made from s and e as they stand in shown_; skipping or reordering tiles
            // here must not change those two numbers.
            tiles.push_back(QVariantMap{{"tile", tileName({s, e})},
                                        {"key", toQString(entry.key)},
                                        {"discovered", entry.discovered},
                                        {"hoverable", GrimoireModel::hoverable(entry)},
                                        {"hint", hint},
                                        {"icon", pictured ? icon(entry) : QString()},
                                        {"border", tint(GrimoireCell::border(entry))},
                                        {"badge", pictured && boss ? QString::number(boss->stage) : QString()},
                                        {"label", toQString(GrimoireCell::label(entry, bossEvery_))}});
        }
        sections_.push_back(
            QVariantMap{{"kind", static_cast<int>(section.kind)},
                        {"header", toQString(GrimoireModel::header(section))},
                        // The first section has no space above its caption.
                        {"topSpace", s > 0},
                        {"noBosses", section.kind == GrimoireSection::Kind::bosses && section.entries.empty()},
                        {"tiles", tiles}});
    }
    // Translates the wanted entry's key into a tile name, as QML knows tiles by place; with no
    // match the name is empty.
    const auto shownTile = GrimoireModel::shown(shown_, std::nullopt, shownHovered);
    shownHovered_ = shownTile ? tileName(*shownTile) : QString();
    Q_EMIT changed();
}

QVariantMap GrimoireTabModel::hoverCard(const QString& name) const {
    const GrimoireEntry* shownEntry = entry(name);
    // Covers a stale or malformed name, a call before the first snapshot, and an entry that is not
    // to be hovered; each gives an empty map.
    if (shownEntry == nullptr || !state_ || !GrimoireModel::hoverable(*shownEntry)) {
        return {};
    }
    const QColor color = tint(GrimoireCard::color(*shownEntry));
    // A plain border colour, where the entry has one, is used as it is; otherwise the border is
    // the title colour at 0.6 of its opacity.
    const auto plain = GrimoireCard::plainBorder(*shownEntry);
    QVariantList lines;
    for (const GrimoireLine& line : GrimoireCard::lines(*shownEntry, *state_, bossEvery_)) {
        lines.push_back(QVariantMap{{"text", toQString(line.text)}, {"color", PanelStyle::color(line.color)}});
    }
    return {{"icon", icon(*shownEntry)},
            {"title", toQString(GrimoireCard::name(*shownEntry, bossEvery_))},
            {"color", color},
            {"border", plain ? PanelStyle::color(*plain) : faded(color, 0.6)},
            {"lines", lines}};
}

void GrimoireTabModel::activate(const QString& name) const {
    const GrimoireEntry* clicked = entry(name);
    // The entry is checked for null first, since the name comes from QML and may no longer match a
    // tile.
    if (clicked != nullptr && std::holds_alternative<grimoire::SpiritHint>(clicked->content)) {
        openSpirits();
    }
}

}  // namespace kestrovan
