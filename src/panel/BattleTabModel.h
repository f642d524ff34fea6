#pragma once

// What the Battle tab shows of a snapshot: the hero's health over the scene,
// the mana line, the four stat boxes (level, stage, gold, rest) and the card
// under them (the boss card at a boss gate, else the stall card while
// progress has stalled). Its three actions go to the hooks.

#include "game/Snapshot.h"

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtGui/QColor>

#include <functional>

namespace kestrovan {

class BattleTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(double healthFraction READ healthFraction NOTIFY changed)
    Q_PROPERTY(QColor healthColor READ healthColor NOTIFY changed)
    Q_PROPERTY(QString healthText READ healthText NOTIFY changed)
    Q_PROPERTY(QString shieldText READ shieldText NOTIFY changed)
    Q_PROPERTY(bool hasMana READ hasMana NOTIFY changed)
    Q_PROPERTY(QString manaTotal READ manaTotal NOTIFY changed)
    Q_PROPERTY(QVariantList manaSpirits READ manaSpirits NOTIFY changed)
    Q_PROPERTY(QString levelText READ levelText NOTIFY changed)
    Q_PROPERTY(double xpFraction READ xpFraction NOTIFY changed)
    Q_PROPERTY(QString stageText READ stageText NOTIFY changed)
    Q_PROPERTY(QStringList stageLines READ stageLines NOTIFY changed)
    Q_PROPERTY(QString goldText READ goldText NOTIFY changed)
    Q_PROPERTY(QString forgeText READ forgeText NOTIFY changed)
    Q_PROPERTY(QString restText READ restText NOTIFY changed)
    Q_PROPERTY(QString restLine READ restLine NOTIFY changed)
    Q_PROPERTY(int card READ card NOTIFY changed)
    Q_PROPERTY(QString bossPortrait READ bossPortrait NOTIFY changed)
    Q_PROPERTY(QString bossTitle READ bossTitle NOTIFY changed)
    Q_PROPERTY(QString bossText READ bossText NOTIFY changed)
    Q_PROPERTY(bool bossReady READ bossReady NOTIFY changed)
    Q_PROPERTY(QString stallText READ stallText NOTIFY changed)
    Q_PROPERTY(bool rebirthWorthNow READ rebirthWorthNow NOTIFY changed)

public:
    enum Card { NoCard = 0, BossCard = 1, StallCard = 2 };
    Q_ENUM(Card)

    std::function<void()> fight = [] {};
    std::function<void()> openSpirits = [] {};
    std::function<void()> openRunes = [] {};

    explicit BattleTabModel(QObject* parent = nullptr) : QObject(parent) {}
    void setSnapshot(const Snapshot& snapshot);

    double healthFraction() const { return healthFraction_; }
    QColor healthColor() const { return healthColor_; }
    QString healthText() const { return healthText_; }
    // Empty without a shield.
    QString shieldText() const { return shieldText_; }
    bool hasMana() const { return hasMana_; }
    QString manaTotal() const { return manaTotal_; }
    // Per spirit in order: spirit (number), fraction, text.
    QVariantList manaSpirits() const { return manaSpirits_; }
    QString levelText() const { return levelText_; }
    double xpFraction() const { return xpFraction_; }
    QString stageText() const { return stageText_; }
    // The wave, the best stage and, away from a boss gate, the next boss.
    QStringList stageLines() const { return stageLines_; }
    QString goldText() const { return goldText_; }
    QString forgeText() const { return forgeText_; }
    QString restText() const { return restText_; }
    QString restLine() const { return restLine_; }
    int card() const { return card_; }
    // The image address of the gate's boss.
    QString bossPortrait() const { return bossPortrait_; }
    QString bossTitle() const { return bossTitle_; }
    QString bossText() const { return bossText_; }
    bool bossReady() const { return bossReady_; }
    QString stallText() const { return stallText_; }
    bool rebirthWorthNow() const { return rebirthWorthNow_; }

    Q_INVOKABLE void requestFight() const { fight(); }
    Q_INVOKABLE void requestSpirits() const { openSpirits(); }
    Q_INVOKABLE void requestRunes() const { openRunes(); }

Q_SIGNALS:
    void changed();

private:
    double healthFraction_ = 0;
    QColor healthColor_;
    QString healthText_;
    QString shieldText_;
    bool hasMana_ = false;
    QString manaTotal_;
    QVariantList manaSpirits_;
    QString levelText_;
    double xpFraction_ = 0;
    QString stageText_;
    QStringList stageLines_;
    QString goldText_;
    QString forgeText_;
    QString restText_;
    QString restLine_;
    int card_ = NoCard;
    QString bossPortrait_;
    QString bossTitle_;
    QString bossText_;
    bool bossReady_ = false;
    QString stallText_;
    bool rebirthWorthNow_ = false;
};

}  // namespace kestrovan
