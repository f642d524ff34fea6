#pragma once

// What the Upgrades tab shows of a snapshot: the header, the cards of the
// current offer with their footers and category colours, the run's owned
// upgrades and evolutions, the hover card of an owned entry and the next
// evolution in reach. Choosing a card goes to the hook with its position.

#include "core/Choice.h"
#include "game/Snapshot.h"
#include "viewdata/PanelModel.h"

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include <functional>
#include <optional>
#include <vector>

namespace kestrovan {

// Evolutions yellow, class upgrades pink, general upgrades cyan.
QColor categoryColor(const Choice& choice);
// "evolution", "general", or the class's name in lower case.
std::string categoryName(const Choice& choice);
// The footer of an offered choice: an evolution, a new upgrade, or the level it would bring.
std::string offerFooter(const Choice& choice, const EnumMap<UpgradeID, std::int64_t>& upgradeLevels);

class UpgradesTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(QString header READ header NOTIFY changed)
    Q_PROPERTY(QString levelText READ levelText NOTIFY changed)
    Q_PROPERTY(QVariantList offers READ offers NOTIFY changed)
    Q_PROPERTY(QVariantList owned READ owned NOTIFY changed)
    Q_PROPERTY(QString nextEvolutionLead READ nextEvolutionLead NOTIFY changed)
    Q_PROPERTY(QString nextEvolutionName READ nextEvolutionName NOTIFY changed)
    Q_PROPERTY(QString nextEvolutionNeeds READ nextEvolutionNeeds NOTIFY changed)
    Q_PROPERTY(int shownHovered READ shownHovered NOTIFY changed)

public:
    std::function<void(std::int64_t)> choose = [](std::int64_t) {};

    explicit UpgradesTabModel(QObject* parent = nullptr) : QObject(parent) {}
    // The snapshot and the choice to show as hovered without the pointer.
    void setSnapshot(const Snapshot& snapshot, const std::optional<Choice>& shownHovered = std::nullopt);

    QString header() const { return header_; }
    QString levelText() const { return levelText_; }
    // Per option: name, summary, footer, color. Empty without an offer.
    QVariantList offers() const { return offers_; }
    // Per owned entry: name, color, level (0 for an evolution).
    QVariantList owned() const { return owned_; }
    // The three runs of the next-evolution line; an empty name without one.
    QString nextEvolutionLead() const { return nextEvolutionLead_; }
    QString nextEvolutionName() const { return nextEvolutionName_; }
    QString nextEvolutionNeeds() const { return nextEvolutionNeeds_; }
    // The owned entry shown as hovered without the pointer, or -1.
    int shownHovered() const { return shownHovered_; }

    // The hover card of owned entry `index`: title, level, lines, footer, color; empty when none.
    Q_INVOKABLE QVariantMap hoverCard(int index) const;
    Q_INVOKABLE void requestChoice(int index) const;

Q_SIGNALS:
    void changed();

private:
    QString header_;
    QString levelText_;
    QVariantList offers_;
    QVariantList owned_;
    std::vector<OwnedUpgrade> ownedEntries_;
    QString nextEvolutionLead_;
    QString nextEvolutionName_;
    QString nextEvolutionNeeds_;
    int shownHovered_ = -1;
    std::size_t offerCount_ = 0;
};

}  // namespace kestrovan
