#pragma once

// What the Spirits tab shows and does: the mana summary with today's earned
// mana, one row per agent with a reader (status, notice, connect or
// disconnect), the privacy note with its link and how mana is earned.
//
// The rows are rebuilt whenever the game, the notices or the connection in
// progress change and, while the tab is shown, every 30 s, so that "tokens
// 1 min ago" moves on by itself. While a connection runs, every button is
// disabled and PanelState refuses a second one. Main thread only.

#include "core/ManaLedger.h"
#include "panel/DesktopActions.h"
#include "panel/PanelState.h"
#include "platform/MainQueue.h"

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QVariantList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace kestrovan {

struct Snapshot;

class SpiritsTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(QString manaTotal READ manaTotal NOTIFY changed)
    // Per spirit with mana: color, fraction (of a full bar), text.
    Q_PROPERTY(QVariantList manaSpirits READ manaSpirits NOTIFY changed)
    Q_PROPERTY(QString earned READ earned NOTIFY changed)
    // Per agent: agent, agentName, spiritName, status, tone (0 plain, 1 good,
    // 2 warning), connected (the button disconnects), buttonTitle, notice
    // (empty for none), portrait, spiritColor.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
    // The privacy note and its link as styled text.
    Q_PROPERTY(QString privacyText READ privacyText CONSTANT)
    Q_PROPERTY(QString howManaText READ howManaText CONSTANT)

public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    static constexpr double rowsInterval = 30;

    // All must outlive the model.
    SpiritsTabModel(PanelState& state, DesktopActions& desktop, MainQueue& queue,
                    Clock now = std::chrono::system_clock::now, QObject* parent = nullptr);
    ~SpiritsTabModel() override;

    // The game's statuses and balances, and the controller's ledger.
    void setGame(const Snapshot& snapshot, const ManaLedger& ledger);
    // While shown, the rows are rebuilt every 30 s.
    Q_INVOKABLE void setShown(bool shown);
    void refresh();

    QString manaTotal() const { return manaTotal_; }
    QVariantList manaSpirits() const { return manaSpirits_; }
    QString earned() const { return earned_; }
    QVariantList rows() const { return rows_; }
    bool connecting() const { return state_.connectingAgent().has_value(); }
    QString privacyText() const;
    QString howManaText() const;

    // Ignored while a connection runs.
    Q_INVOKABLE void connectAgent(int agent);
    Q_INVOKABLE void disconnectAgent(int agent);
    Q_INVOKABLE void openReadsLink();

Q_SIGNALS:
    void changed();

private:
    PanelState& state_;
    DesktopActions& desktop_;
    MainQueue& queue_;
    Clock now_;
    std::map<Agent, AgentStatus> statuses_;
    std::map<Agent, std::int64_t> balance_;
    ManaLedger ledger_;
    QString manaTotal_;
    QVariantList manaSpirits_;
    QString earned_;
    QVariantList rows_;
    bool shown_ = false;
    std::shared_ptr<RepeatingTimer> timer_;
};

}  // namespace kestrovan
