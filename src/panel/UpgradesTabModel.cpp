/*
 * Turns a game snapshot into the texts, colours and lists that the Upgrades tab binds to.
 * setSnapshot rebuilds all of them in one pass and then emits changed; the free functions above it
 * supply each choice's colour and footer. It also keeps the owned entries and the number of
 * offered cards, which hoverCard and requestChoice use to check the positions QML sends back. A
 * valid card position goes to the choose hook, and the model itself stays as it is until the next
 * snapshot.
 */
#include "panel/UpgradesTabModel.h"

#include "core/Catalog.h"
#include "panel/PanelStyle.h"
#include "panel/QtText.h"
#include "text/GameText.h"
#include "text/UIText.h"

#include <QtCore/QStringList>

#include <algorithm>
#include "base/Saturating.h"

namespace kestrovan {

namespace {

// A choice that is not an upgrade is read as an evolution; std::get would throw if it held
// anything else.
std::string choiceName(const Choice& choice) {
    if (const auto* upgrade = std::get_if<choice::Upgrade>(&choice)) {
        return GameText::name(upgrade->id);
    }
    return GameText::name(std::get<choice::Evolution>(choice).id);
}

std::string choiceSummary(const Choice& choice, const Locale& locale) {
    if (const auto* upgrade = std::get_if<choice::Upgrade>(&choice)) {
        return GameText::summary(upgrade->id, locale);
    }
    return GameText::summary(std::get<choice::Evolution>(choice).id);
}

}  // namespace

// Goes by category and not by the kind of choice, because an upgrade can belong to a class or be
// general. A category other than the two tested falls through to cyan.
QColor categoryColor(const Choice& choice) {
    const UpgradeCategory category = PanelModel::category(choice);
    if (std::holds_alternative<upgrade_category::Evolution>(category)) {
        return PanelStyle::yellow();
    }
    if (std::holds_alternative<upgrade_category::ClassUpgrade>(category)) {
        return PanelStyle::pink();
    }
    return PanelStyle::cyan();
}

std::string categoryName(const Choice& choice) {
    const UpgradeCategory category = PanelModel::category(choice);
    if (std::holds_alternative<upgrade_category::Evolution>(category)) {
        return UIText::text(UIText::Key::upgradesEvolution);
    }
    if (const auto* owner = std::get_if<upgrade_category::ClassUpgrade>(&category)) {
        // Lowered as a QString so that letters outside ASCII change too, which lowering the string
        // byte by byte would miss.
        QString name = toQString(GameText::name(owner->heroClass)).toLower();
        return name.toStdString();
    }
    return UIText::text(UIText::Key::upgradesGeneral);
}

std::string offerFooter(const Choice& choice, const EnumMap<UpgradeID, std::int64_t>& upgradeLevels) {
    const auto* upgrade = std::get_if<choice::Upgrade>(&choice);
    if (upgrade == nullptr) {
        return UIText::text(UIText::Key::upgradesEvolution);
    }
    const auto found = upgradeLevels.find(upgrade->id);
    // An upgrade without an entry counts as level 0 and so gets the footer for a new card.
    const std::int64_t level = found == upgradeLevels.end() ? 0 : found->second;
    if (level < 1) {
        return UIText::text(UIText::Key::upgradesCardNew, textArguments(TextArgument::text(categoryName(choice))));
    }
    // Names the level the card would bring: an upgrade owned at level 2 shows 3. The saturating
    // add keeps a level at the top of the integer range from overflowing.
    return UIText::text(UIText::Key::upgradesCardLevel, textArguments(TextArgument::text(categoryName(choice)),
                                                                      TextArgument::count(saturatingAdd(level, 1))));
}

void UpgradesTabModel::setSnapshot(const Snapshot& snapshot, const std::optional<Choice>& shownHovered) {
    const RunState& run = snapshot.state.run;
    const Locale locale = Locale::current();
    // The pending count includes the choice now on screen, so 3 pending choices are shown as 2
    // waiting, while 0 and 1 both give the plain header.
    header_ = run.pendingChoices <= 1
                  ? toQString(UIText::text(UIText::Key::upgradesChooseOne))
                  : toQString(UIText::text(UIText::Key::upgradesChooseWaiting,
                                           textArguments(TextArgument::count(run.pendingChoices - 1)), locale));
    levelText_ =
        toQString(UIText::text(UIText::Key::upgradesLevel, textArguments(TextArgument::count(run.level)), locale));

    // Cleared before the test, so a snapshot without an offer leaves no cards and a count of 0,
    // and requestChoice then refuses every position.
    offers_.clear();
    offerCount_ = 0;
    if (run.currentOffer) {
        for (const Choice& choice : *run.currentOffer) {
            QVariantMap card;
            card["name"] = toQString(choiceName(choice));
            card["summary"] = toQString(choiceSummary(choice, locale));
            card["footer"] = toQString(offerFooter(choice, run.upgradeLevels));
            card["color"] = categoryColor(choice);
            offers_.push_back(card);
        }
        offerCount_ = run.currentOffer->size();
    }

    owned_.clear();
    // owned_ gets one cell per entry in the same order, so a cell's position in QML is also its
    // index here; hoverCard relies on that.
    ownedEntries_ = PanelModel::owned(run.upgradeLevels, run.evolutions);
    shownHovered_ = -1;
    for (std::size_t i = 0; i < ownedEntries_.size(); ++i) {
        const OwnedUpgrade& entry = ownedEntries_[i];
        QVariantMap cell;
        cell["name"] = toQString(choiceName(entry.choice));
        cell["color"] = categoryColor(entry.choice);
        // Only the cell's number is limited to 0 to 5, so a level of 7 gives 5 here while the
        // hover card is built from the unclamped entry. An evolution has no level and gives 0,
        // which hasLevel tells apart from a real 0.
        cell["level"] = entry.level ? static_cast<double>(std::clamp<std::int64_t>(*entry.level, 0, 5)) : 0.0;
        cell["hasLevel"] = entry.level.has_value();
        owned_.push_back(cell);
        if (shownHovered && entry.choice == *shownHovered) {
            shownHovered_ = static_cast<int>(i);
        }
    }

    nextEvolutionLead_.clear();
    nextEvolutionName_.clear();
    nextEvolutionNeeds_.clear();
    if (snapshot.nextEvolution) {
        const auto [a, b] = Catalog::recipe(*snapshot.nextEvolution);
        // The spaces sit at the end of the lead and the start of the needs, so the three runs join
        // into one line and the name carries none of its own.
        nextEvolutionLead_ = toQString(UIText::text(UIText::Key::upgradesNextEvolution) + " ");
        nextEvolutionName_ = toQString(GameText::name(*snapshot.nextEvolution));
        std::string needs(1, ' ');
        needs +=
            UIText::text(UIText::Key::upgradesNextEvolutionNeeds,
                         textArguments(TextArgument::text(GameText::name(a)), TextArgument::count(Catalog::maxLevel),
                                       TextArgument::text(GameText::name(b)), TextArgument::count(Catalog::maxLevel)),
                         locale);
        nextEvolutionNeeds_ = toQString(needs);
    }
    Q_EMIT changed();
}

QVariantMap UpgradesTabModel::hoverCard(int index) const {
    // The sign is tested first because -1 cast to size_t would become a huge number; a position
    // outside the list gives an empty map.
    if (index < 0 || static_cast<std::size_t>(index) >= ownedEntries_.size()) {
        return {};
    }
    const OwnedUpgrade& entry = ownedEntries_[static_cast<std::size_t>(index)];
    const UpgradeCard card = PanelModel::upgradeCard(entry, Locale::current());
    QStringList lines;
    for (const auto& line : card.lines) {
        lines.push_back(toQString(line));
    }
    QVariantMap result;
    result["title"] = toQString(card.title);
    result["level"] = toQString(card.level);
    result["lines"] = lines;
    result["footer"] = toQString(card.footer);
    result["color"] = categoryColor(entry.choice);
    return result;
}

void UpgradesTabModel::requestChoice(int index) const {
    // Checked against the latest snapshot's offer, so a click that arrives after the offer is gone
    // does not reach the hook.
    if (index >= 0 && static_cast<std::size_t>(index) < offerCount_) {
        choose(index);
    }
}

}  // namespace kestrovan
