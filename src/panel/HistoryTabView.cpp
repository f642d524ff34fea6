/*
 * Turns a game snapshot into the finished texts, colours and lists that QML binds to. setSnapshot
 * first settles which run is shown, derives the headline, tiles, tree, bars and kill counts from
 * that one record, and announces them all with a single signal. Clicks travel the other way:
 * selectRun only calls the select hook, so the view keeps its contents until setSnapshot is called
 * again with the new selection.
 */
#include "panel/HistoryTabView.h"

#include "base/Enum.h"
#include "panel/HistoryPainting.h"
#include "panel/QtText.h"
#include "text/GameText.h"
#include "text/UIText.h"
#include "viewdata/HistoryColors.h"
#include "viewdata/HistoryTabModel.h"
#include "viewdata/ImpactModel.h"
#include "viewdata/PanelModel.h"
#include "viewdata/RunStatsModel.h"

#include <QtCore/QVariantMap>

namespace kestrovan {

namespace {

// The percent text is made from `share` and the number beside it from `fraction`; these are
// separate fields, so a change to one does not carry over to the other.
QVariantList barList(const std::vector<ImpactBar>& bars, const Locale& locale) {
    QVariantList list;
    for (const auto& bar : bars) {
        list.push_back(QVariantMap{{"key", toQString(bar.source.encoded())},
                                   {"name", toQString(GameText::name(bar.source))},
                                   {"fraction", bar.fraction},
                                   {"color", historyColor(HistoryColors::color(bar.source))},
                                   {"percent", toQString(HistoryTabModel::wholePercent(bar.share, locale))}});
    }
    return list;
}

QVariantMap tile(std::string_view label, const std::string& value, const std::string& below = {}) {
    return QVariantMap{
        {"label", toQString(UIText::text(label))}, {"value", toQString(value)}, {"below", toQString(below)}};
}

}  // namespace

void HistoryTabView::setSnapshot(const Snapshot& snapshot, const std::map<std::int64_t, Date>& runEndDates,
                                 std::optional<std::int64_t> selected, const Locale& locale) {
    const RunRecord& current = snapshot.currentRun;
    const auto& history = snapshot.state.history;
    current_ = current.number;
    // This has to come before the steps below, which all read shown_. It is held by value, so
    // shareShown still has the record once the snapshot is gone.
    shown_ = HistoryTabModel::shownRun(current, history, selected);
    const bool open = shown_.number == current.number;

    runs_.clear();
    // The bustSource hook decides the picture when it is set; without it the address is built from
    // the class's raw name, converted with its explicit length so no terminating null is needed.
    for (const auto& row : HistoryTabModel::rows(current, history, runEndDates, selected, locale)) {
        const QString bust = bustSource
                                 ? bustSource(row.heroClass)
                                 : QStringLiteral("image://panelart/bust/") +
                                       QString::fromLatin1(rawValue(row.heroClass).data(),
                                                           static_cast<qsizetype>(rawValue(row.heroClass).size()));
        runs_.push_back(QVariantMap{{"number", static_cast<double>(row.number)},
                                    {"title", toQString(row.title)},
                                    {"stageLevel", toQString(row.stageLevel)},
                                    {"focusLine", toQString(row.focusLine)},
                                    {"on", row.on},
                                    {"bust", bust}});
    }

    headline_ = toQString(HistoryTabModel::headline(shown_, open, locale));
    const auto tiles = RunStatsModel::tiles(shown_, open, locale);
    namespace key = UIText::Key;
    // Only the gold tile has a second line; the others leave `below` empty.
    tiles_ = {tile(key::historyTileDeaths, tiles.deaths), tile(key::historyTileBosses, tiles.bosses),
              tile(key::historyTileGold, tiles.gold, tiles.goldSpent), tile(key::historyTileKills, tiles.kills)};

    tree_ = DecisionTreeLayout::layout(shown_);
    const auto bars = ImpactModel::bars(shown_);
    damage_ = barList(bars.damage, locale);
    support_ = barList(bars.support, locale);
    kills_.clear();
    for (const auto& kind : RunStatsModel::killsByKind(shown_)) {
        kills_.push_back(
            QVariantMap{{"name", toQString(GameText::name(kind.kind))},
                        {"count", toQString(PanelModel::number(static_cast<double>(kind.count), locale))}});
    }
    // Emitted once, after the last member is filled, so a binding that reads back during the
    // signal never sees the new headline beside old bars.
    Q_EMIT changed();
}

void HistoryTabView::selectRun(double number) {
    // Run numbers reach QML as numbers; they are whole and far below 2^53.
    const auto run = static_cast<std::int64_t>(number);
    // The run in progress is reported as no selection rather than by its number.
    if (run == current_) {
        select(std::nullopt);
    } else {
        select(run);
    }
}

}  // namespace kestrovan
