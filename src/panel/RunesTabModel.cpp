/*
 * Turns one game snapshot into the texts and flags the Runes tab binds to, then announces them
 * together with a single signal. setSnapshot replaces every shown value before it emits, so a
 * reader woken by the signal never sees a mix of two snapshots. The request methods check the last
 * snapshot or the range of runes and then call a hook; they alter nothing here, so the tab shows
 * the outcome only after a later setSnapshot.
 */
#include "panel/RunesTabModel.h"

#include "base/Enum.h"
#include "panel/PanelLayout.h"
#include "panel/QtText.h"
#include "text/GameText.h"
#include "text/UIText.h"

#include <QtCore/QVariantMap>

#include <limits>

namespace kestrovan {

void RunesTabModel::setSnapshot(const Snapshot& snapshot) {
    const GameState& state = snapshot.state;
    const Locale locale = Locale::current();
    canRebirth_ = snapshot.canRebirth;
    // A closed rebirth is never marked as worth it, whatever the snapshot says.
    worthIt_ = snapshot.canRebirth && snapshot.rebirthWorthNow;
    std::string pay(1, '+');
    pay += GameText::currency(snapshot.runesForRebirth, locale);
    payText_ = toQString(pay);
    if (snapshot.canRebirth) {
        const Rules& rules = Rules::standard();
        bodyText_ =
            toQString(UIText::text(UIText::Key::runesRebirthBody,
                                   textArguments(TextArgument::count(RunesModel::rebirthStartStage(state, rules)),
                                                 TextArgument::count(RunesModel::runePowerPercent(rules))),
                                   locale));
    } else {
        bodyText_ = toQString(UIText::text(UIText::Key::runesLocked));
    }
    runesText_ = toQString(GameText::currency(state.runes, locale));
    rows_.clear();
    for (RuneID rune : allCases<RuneID>()) {
        const auto found = state.runeLevels.find(rune);
        // A rune missing from the map has not been levelled yet and shows level 0.
        const std::int64_t level = found == state.runeLevels.end() ? 0 : found->second;
        const auto cost = snapshot.runeCosts.find(rune);
        // A rune without a price cannot be bought.
        const std::int64_t price =
            cost == snapshot.runeCosts.end() ? std::numeric_limits<std::int64_t>::max() : cost->second;
        QVariantMap row;
        row["rune"] = static_cast<int>(rune);
        row["name"] = toQString(GameText::name(rune));
        row["summary"] = toQString(GameText::summary(rune, locale));
        row["level"] =
            toQString(UIText::text(UIText::Key::runesLevel, textArguments(TextArgument::count(level)), locale));
        row["price"] = toQString(GameText::currency(price, locale));
        row["affordable"] = state.runes >= price;
        rows_.push_back(row);
    }
    Q_EMIT changed();
}

void RunesTabModel::requestRebirth() const {
    if (canRebirth_) {
        rebirth();
    }
}

void RunesTabModel::requestBuy(int rune) const {
    // The number comes from QML, so it is checked before the cast: with three runes, 0 to 2 pass
    // and -1 or 3 does nothing.
    if (rune >= 0 && rune < static_cast<int>(caseCount<RuneID>())) {
        buy(static_cast<RuneID>(rune));
    }
}

}  // namespace kestrovan
