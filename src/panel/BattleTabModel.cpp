/*
 * Turns one game snapshot into the texts, fractions and colours that the Battle tab's properties
 * return. setSnapshot overwrites the display members in one pass and emits changed once, after the
 * last of them, because the properties share that signal and an earlier emit would let QML read a
 * mix of two snapshots. The locale is read on each call, so a new one shows with the next
 * snapshot.
 */
#include "panel/BattleTabModel.h"

#include "panel/PanelStyle.h"
#include "panel/QtText.h"
#include "text/UIText.h"
#include "viewdata/PanelModel.h"

#include <QtCore/QVariantMap>

#include <algorithm>

namespace kestrovan {

namespace {

QString ui(std::string_view key, const std::vector<TextArgument>& arguments, const Locale& locale) {
    return toQString(UIText::text(key, arguments, locale));
}

// The boss that guards the land of a stage.
const char* gateBoss(Land land) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a newly added land. Until it gets a case, such a value falls through to the tower below.
    switch (land) {
        case Land::ruins:
            return "tower";
        case Land::forest:
            return "king";
        case Land::mountain:
            return "troll";
        case Land::beach:
            return "octopus";
        case Land::dungeon:
            return "lich";
    }
    return "tower";
}

}  // namespace

void BattleTabModel::setSnapshot(const Snapshot& snapshot) {
    namespace Key = UIText::Key;
    const RunState& run = snapshot.state.run;
    const Rules& rules = Rules::standard();
    const Locale locale = Locale::current();
    const auto count = [](std::int64_t value) { return TextArgument::count(value); };
    const auto number = [&](double value) { return TextArgument::text(PanelModel::number(value, locale)); };

    // The switch below takes its colour from the fraction just stored, so this assignment has to
    // come first.
    healthFraction_ = PanelModel::healthFraction(run.heroHealth, snapshot.heroMaxHealth);
    switch (PanelModel::healthLevel(healthFraction_)) {
        case PanelModel::HealthLevel::good:
            healthColor_ = PanelStyle::green();
            break;
        case PanelModel::HealthLevel::low:
            healthColor_ = PanelStyle::amber();
            break;
        case PanelModel::HealthLevel::critical:
            healthColor_ = PanelStyle::pink();
            break;
    }
    // Health below zero is shown as zero: -3 becomes 0 here, while the maximum is shown as it
    // comes.
    healthText_ = ui(Key::battleHPValue,
                     textArguments(number(std::max(0.0, run.heroHealth)), number(snapshot.heroMaxHealth)), locale);
    shieldText_ = run.shield > 0 ? ui(Key::battleShield, textArguments(number(run.shield)), locale) : QString();

    const auto mana = PanelModel::manaLine(snapshot.manaSeconds, snapshot.agentStatuses, rules);
    // Without a mana line the total becomes empty and the list stays cleared, so nothing of an
    // earlier snapshot remains.
    hasMana_ = mana.has_value();
    manaTotal_ = mana ? toQString(mana->total) : QString();
    manaSpirits_.clear();
    if (mana) {
        for (const auto& spirit : mana->spirits) {
            QVariantMap entry;
            entry["spirit"] = static_cast<int>(spirit.spirit);
            entry["fraction"] = spirit.fraction;
            entry["text"] = toQString(spirit.text);
            manaSpirits_.push_back(entry);
        }
    }

    levelText_ = QString::number(run.level);
    xpFraction_ = PanelModel::xpFraction(run.level, run.xp);
    stageText_ = QString::number(run.stage);
    stageLines_.clear();
    stageLines_.push_back(ui(
        Key::battleWave, textArguments(count(PanelModel::waveNumber(run.wave)), count(rules.wavesPerStage)), locale));
    // Shows the larger of the two: a stored best of 12 and a run maximum of 15 give 15.
    stageLines_.push_back(
        ui(Key::battleBest, textArguments(count(std::max(snapshot.state.bestStage, run.maxStage))), locale));
    // The list has two lines at a boss gate and three elsewhere, so a reader must not count on a
    // third.
    if (!snapshot.atBossGate) {
        stageLines_.push_back(ui(snapshot.onBeatenBossStage ? Key::battleBossBeaten : Key::battleNextBoss,
                                 textArguments(count(snapshot.nextBossStage)), locale));
    }
    goldText_ = toQString(PanelModel::number(run.gold, locale));
    forgeText_ = ui(Key::battleForge, textArguments(count(run.forgeLevel)), locale);
    restText_ = toQString(PanelModel::restText(snapshot.restBalance, locale));
    restLine_ =
        snapshot.restBalance >= 1
            ? ui(Key::battleRestBonus, textArguments(count(static_cast<std::int64_t>(rules.restMultiplier))), locale)
            : toQString(UIText::text(Key::battleRestNone));

    // The gate takes precedence when progress has also stalled. The hours are tested for presence,
    // not for size, so a stall of 0 hours still selects the stall card.
    card_ = snapshot.atBossGate ? BossCard : snapshot.stalledHours ? StallCard : NoCard;
    bossPortrait_ = QStringLiteral("image://panelart/portrait/%1")
                        .arg(QString::fromLatin1(gateBoss(landOf(run.stage, snapshot.bossEvery))));
    bossTitle_ = ui(Key::battleBossStage, textArguments(count(run.stage)), locale);
    // A running fight hides the last loss, and a loss hides the ready text, which gives the full
    // time from the rules.
    if (run.bossFight) {
        bossText_ = ui(Key::battleBossFighting, textArguments(count(run.bossFight->secondsLeft)), locale);
    } else if (run.lastBossLoss) {
        bossText_ =
            toQString(UIText::text(Key::battleBossLost(run.lastBossLoss->tier(rules), run.lastBossLoss->escaped)));
    } else {
        bossText_ = ui(Key::battleBossReady, textArguments(count(rules.bossTimerSeconds)), locale);
    }
    bossReady_ = snapshot.bossReady;
    rebirthWorthNow_ = snapshot.rebirthWorthNow;
    // Zero only fills the gap when there is no stall. The text is built anyway, but the card
    // chosen above is then never the stall card.
    const std::int64_t hours = snapshot.stalledHours.value_or(0);
    stallText_ = snapshot.rebirthWorthNow ? ui(Key::battleStalledRebirth,
                                               textArguments(count(hours), count(snapshot.runesForRebirth)), locale)
                                          : ui(Key::battleStalledAdvice, textArguments(count(hours)), locale);
    Q_EMIT changed();
}

}  // namespace kestrovan
