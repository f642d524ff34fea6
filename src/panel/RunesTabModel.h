#pragma once

// What the Runes tab shows of a snapshot: the rebirth box (what a rebirth
// pays, where the next run starts, whether it is worth it) and one shop row
// per rune with its level and price. Its two actions go to the hooks.

#include "game/Snapshot.h"

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QVariantList>

#include <functional>

namespace kestrovan {

class RunesTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(bool canRebirth READ canRebirth NOTIFY changed)
    Q_PROPERTY(bool worthIt READ worthIt NOTIFY changed)
    Q_PROPERTY(QString payText READ payText NOTIFY changed)
    Q_PROPERTY(QString bodyText READ bodyText NOTIFY changed)
    Q_PROPERTY(QString runesText READ runesText NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    std::function<void()> rebirth = [] {};
    std::function<void(RuneID)> buy = [](RuneID) {};

    explicit RunesTabModel(QObject* parent = nullptr) : QObject(parent) {}
    void setSnapshot(const Snapshot& snapshot);

    // Whether a rebirth is open: the rebirth button is offered then, also
    // while it pays no rune, since a rebirth is the only way to change class.
    bool canRebirth() const { return canRebirth_; }
    bool worthIt() const { return worthIt_; }
    // "+" and the runes a rebirth pays.
    QString payText() const { return payText_; }
    // The start stage and rune power while a rebirth is open, else the locked text.
    QString bodyText() const { return bodyText_; }
    QString runesText() const { return runesText_; }
    // Per rune in order: name, summary, level (text), price (text), affordable, rune.
    QVariantList rows() const { return rows_; }

    Q_INVOKABLE void requestRebirth() const;
    Q_INVOKABLE void requestBuy(int rune) const;

Q_SIGNALS:
    void changed();

private:
    bool canRebirth_ = false;
    bool worthIt_ = false;
    QString payText_;
    QString bodyText_;
    QString runesText_;
    QVariantList rows_;
};

}  // namespace kestrovan
