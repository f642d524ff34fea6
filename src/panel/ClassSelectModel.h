#pragma once

// What the class selection shows: the title, the introduction of its mode
// (first launch, or a rebirth with where the next run starts and what it
// pays), and one card per hero class with its portrait in the saved look,
// name, colour and summary. It reads the controller at every refresh; its
// three actions go to the hooks.

#include "panel/PanelState.h"

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QVariantList>

#include <functional>

namespace kestrovan {

class GameController;
class PanelArt;
class PanelArtProvider;

class ClassSelectModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(bool rebirth READ rebirth CONSTANT)
    Q_PROPERTY(QString intro READ intro NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)

public:
    std::function<void(HeroClass)> choose = [](HeroClass) {};
    std::function<void(HeroClass)> look = [](HeroClass) {};
    std::function<void()> back = [] {};

    ClassSelectModel(ClassSelectMode mode, GameController& controller, PanelArt& art, PanelArtProvider& provider,
                     QObject* parent = nullptr);
    ~ClassSelectModel() override;

    bool rebirth() const { return mode_ == ClassSelectMode::rebirth; }
    QString intro() const { return intro_; }
    // Per class in order: name, summary, color, portrait (an image address).
    QVariantList cards() const { return cards_; }

    // Reads the controller again.
    void refresh();

    Q_INVOKABLE void requestChoose(int heroClass) const;
    Q_INVOKABLE void requestLook(int heroClass) const;
    Q_INVOKABLE void requestBack() const { back(); }

Q_SIGNALS:
    void changed();

private:
    ClassSelectMode mode_;
    GameController& controller_;
    PanelArt& art_;
    PanelArtProvider& provider_;
    std::vector<std::pair<int, std::uint64_t>> observers_;  // field and token
    QString intro_;
    QVariantList cards_;
};

}  // namespace kestrovan
