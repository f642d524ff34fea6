#pragma once

// What the History tab shows of a snapshot: the list of runs (the run in
// progress, then the finished ones newest first) and the detail of the
// selected run: headline, stat tiles, decision tree, damage and support bars
// and kills by kind. The selection and Share leave through the hooks.

#include "core/IsoDate.h"
#include "core/RunRecord.h"
#include "game/Snapshot.h"
#include "text/Locale.h"
#include "viewdata/DecisionTreeLayout.h"

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace kestrovan {

class HistoryTabView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    // Per run: number, title, stageLevel, focusLine, on, bust (an image address).
    Q_PROPERTY(QVariantList runs READ runs NOTIFY changed)
    Q_PROPERTY(double shownNumber READ shownNumberValue NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    // The four tiles: label, value, below (empty for none).
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(bool hasDecisions READ hasDecisions NOTIFY changed)
    // Per bar: key, name, fraction, color, percent.
    Q_PROPERTY(QVariantList damage READ damage NOTIFY changed)
    Q_PROPERTY(QVariantList support READ support NOTIFY changed)
    // Per kind: name, count.
    Q_PROPERTY(QVariantList kills READ kills NOTIFY changed)

public:
    // Selects a finished run by number, or the run in progress (none).
    std::function<void(std::optional<std::int64_t>)> select = [](std::optional<std::int64_t>) {};
    std::function<void(const RunRecord&)> share = [](const RunRecord&) {};
    // The image address of a class's bust in its saved look.
    std::function<QString(HeroClass)> bustSource;

    explicit HistoryTabView(QObject* parent = nullptr) : QObject(parent) {}

    void setSnapshot(const Snapshot& snapshot, const std::map<std::int64_t, Date>& runEndDates,
                     std::optional<std::int64_t> selected, const Locale& locale = Locale::current());

    QVariantList runs() const { return runs_; }
    std::int64_t shownNumber() const { return shown_.number; }
    double shownNumberValue() const { return static_cast<double>(shown_.number); }
    QString headline() const { return headline_; }
    QVariantList tiles() const { return tiles_; }
    bool hasDecisions() const { return !tree_.columns.empty(); }
    QVariantList damage() const { return damage_; }
    QVariantList support() const { return support_; }
    QVariantList kills() const { return kills_; }
    const TreeLayout& tree() const { return tree_; }
    const RunRecord& shown() const { return shown_; }

    // A row's click: the run in progress clears the selection.
    Q_INVOKABLE void selectRun(double number);
    Q_INVOKABLE void shareShown() const { share(shown_); }

Q_SIGNALS:
    void changed();

private:
    std::int64_t current_ = 0;
    RunRecord shown_;
    QVariantList runs_;
    QString headline_;
    QVariantList tiles_;
    TreeLayout tree_;
    QVariantList damage_;
    QVariantList support_;
    QVariantList kills_;
};

}  // namespace kestrovan
