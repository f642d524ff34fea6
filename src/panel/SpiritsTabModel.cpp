/*
 * Keeps ready-made texts and lists for the Spirits tab and passes its clicks on to the panel state
 * and the desktop. setGame stores copies of the game's data, and refresh turns them, with the
 * panel state's notices and the clock, into the values QML reads. New game data, two panel state
 * signals and a timer that runs while the tab is shown all lead to refresh, which ends with the
 * changed signal.
 */
#include "panel/SpiritsTabModel.h"

#include "agents/AgentGrants.h"
#include "agents/ReadState.h"
#include "core/Rules.h"
#include "game/Snapshot.h"
#include "panel/PanelStyle.h"
#include "panel/QtText.h"
#include "viewdata/PanelModel.h"
#include "viewdata/SpiritsSettings.h"

#include <QtCore/QVariantMap>

namespace kestrovan {

namespace {

// An agent from QML, only one the tab offers.
std::optional<Agent> offered(int index) {
    // Compares numbers instead of casting the index to Agent, so a number outside the supported
    // list gives none and connectAgent and disconnectAgent do nothing.
    for (Agent agent : AgentGrants::supportedAgents()) {
        if (static_cast<int>(agent) == index) {
            return agent;
        }
    }
    return std::nullopt;
}

}  // namespace

SpiritsTabModel::SpiritsTabModel(PanelState& state, DesktopActions& desktop, MainQueue& queue, Clock now,
                                 QObject* parent)
    : QObject(parent), state_(state), desktop_(desktop), queue_(queue), now_(std::move(now)) {
    // connecting() reads the panel state directly but is announced by changed, so without this
    // link QML would keep an outdated value until some other refresh.
    for (auto signal : {&PanelState::agentNoticesChanged, &PanelState::connectingAgentChanged}) {
        QObject::connect(&state_, signal, this, &SpiritsTabModel::refresh);
    }
    refresh();
}

SpiritsTabModel::~SpiritsTabModel() {
    // The timer's callback holds a bare this, so it must not fire once the model is gone.
    if (timer_) {
        timer_->invalidate();
    }
}

void SpiritsTabModel::setGame(const Snapshot& snapshot, const ManaLedger& ledger) {
    statuses_ = snapshot.agentStatuses;
    balance_ = snapshot.manaSeconds;
    ledger_ = ledger;
    refresh();
}

void SpiritsTabModel::setShown(bool shown) {
    // Also keeps a first setShown(false) from reaching a timer that was never started, and a
    // repeated true from starting a second one.
    if (shown == shown_) {
        return;
    }
    shown_ = shown;
    if (!shown_) {
        timer_->invalidate();
        timer_.reset();
        return;
    }
    // The rows may have aged while the tab was hidden, so they are rebuilt at once instead of at
    // the first tick.
    refresh();
    timer_ = queue_.startRepeatingTimer(rowsInterval, rowsInterval / 6, [this] { refresh(); });
}

void SpiritsTabModel::refresh() {
    const auto now = now_();
    const Rules& rules = Rules::standard();

    const ManaLine line = PanelModel::manaSummary(balance_, statuses_, rules);
    manaTotal_ = toQString(line.total);
    manaSpirits_.clear();
    for (const auto& spirit : line.spirits) {
        manaSpirits_.push_back(QVariantMap{{QStringLiteral("color"), PanelStyle::color(spirit.spirit)},
                                           {QStringLiteral("fraction"), spirit.fraction},
                                           {QStringLiteral("text"), toQString(spirit.text)}});
    }
    // Worked out anew at each refresh, so the earned mana moves on to a new day even when no new
    // game data comes.
    const std::string today = ReadState::dayOf(now, Calendar::current());
    earned_ = toQString(PanelModel::earnedText(PanelModel::earnedToday(ledger_, today, rules), rules));

    rows_.clear();
    for (const SpiritRow& row : SpiritsSettings::rows(statuses_, state_.agentNotices(), now)) {
        const SpiritID spirit = kestrovan::spirit(row.agent);
        rows_.push_back(QVariantMap{
            {QStringLiteral("agent"), static_cast<int>(row.agent)},
            {QStringLiteral("agentName"), toQString(row.agentName)},
            {QStringLiteral("spiritName"), toQString(row.spiritName)},
            {QStringLiteral("status"), toQString(row.status)},
            {QStringLiteral("tone"), static_cast<int>(row.tone)},
            {QStringLiteral("connected"), row.button == SpiritButton::disconnect},
            {QStringLiteral("buttonTitle"), toQString(SpiritsSettings::buttonTitle(row.button))},
            {QStringLiteral("notice"), toQString(row.notice.value_or(""))},
            {QStringLiteral("portrait"),
             QStringLiteral("image://panelart/portrait/") + toQString(std::string(rawValue(spirit)))},
            {QStringLiteral("spiritColor"), PanelStyle::color(spirit)},
        });
    }
    // Emitted once everything is rebuilt, so a handler never reads new rows beside an old total.
    Q_EMIT changed();
}

QString SpiritsTabModel::privacyText() const {
    // The link's title keeps together on one line.
    QString title = toQString(SpiritsSettings::readsLinkTitle()).toHtmlEscaped();
    title.replace(QLatin1Char(' '), QChar(0x00A0));
    // The address is escaped too, since a quote in it would otherwise end the href attribute
    // early.
    return toQString(SpiritsSettings::privacyText()).toHtmlEscaped() + QStringLiteral(" <a href=\"") +
           toQString(SpiritsSettings::readsURL()).toHtmlEscaped() + QStringLiteral("\">") + title +
           QStringLiteral("</a>");
}

QString SpiritsTabModel::howManaText() const {
    return toQString(SpiritsSettings::howManaText());
}

void SpiritsTabModel::connectAgent(int agent) {
    if (const auto chosen = offered(agent)) {
        state_.connect(*chosen);
    }
}

void SpiritsTabModel::disconnectAgent(int agent) {
    if (const auto chosen = offered(agent)) {
        state_.disconnect(*chosen);
    }
}

void SpiritsTabModel::openReadsLink() {
    desktop_.openWebPage(SpiritsSettings::readsURL());
}

}  // namespace kestrovan
