/*
 * Keeps the class selection's introduction and cards in step with the game controller. The
 * constructor subscribes refresh to three controller fields and runs it once; each run rebuilds
 * both values and emits changed. The callbacks capture this, so the destructor removes them by
 * their stored tokens, and the controller must outlive the model.
 */
#include "panel/ClassSelectModel.h"

#include "base/Enum.h"
#include "game/GameController.h"
#include "hibit/HeroLook.h"
#include "panel/PanelArt.h"
#include "panel/PanelArtProvider.h"
#include "panel/PanelLayout.h"
#include "panel/PanelStyle.h"
#include "panel/QtText.h"
#include "text/GameText.h"
#include "text/UIText.h"

#include <QtCore/QVariantMap>

namespace kestrovan {

namespace {

using Field = GameController::Field;

}  // namespace

ClassSelectModel::ClassSelectModel(ClassSelectMode mode, GameController& controller, PanelArt& art,
                                   PanelArtProvider& provider, QObject* parent)
    : QObject(parent), mode_(mode), controller_(controller), art_(art), provider_(provider) {
    // The portraits depend on the appearance and the engine's state, the rebirth introduction on
    // the snapshot, so a change to one of these calls for a rebuild.
    for (Field field : {Field::appearance, Field::engine, Field::snapshot}) {
        observers_.emplace_back(static_cast<int>(field), controller_.observe(field, [this] { refresh(); }));
    }
    refresh();
}

ClassSelectModel::~ClassSelectModel() {
    for (const auto& [field, token] : observers_) {
        controller_.removeObserver(static_cast<Field>(field), token);
    }
}

void ClassSelectModel::refresh() {
    const Locale locale = Locale::current();
    if (mode_ == ClassSelectMode::firstLaunch) {
        intro_ = toQString(UIText::text(UIText::Key::classFirstLaunch));
    } else if (const auto& snapshot = controller_.snapshot()) {
        std::string runes(1, '+');
        runes += GameText::currency(snapshot->runesForRebirth, locale);
        intro_ = toQString(UIText::text(
            UIText::Key::classRebirth,
            textArguments(TextArgument::count(RunesModel::rebirthStartStage(snapshot->state, Rules::standard())),
                          TextArgument::text(std::move(runes))),
            locale));
    } else {
        // A rebirth without a snapshot has no figures to show, so an older introduction is
        // removed.
        intro_.clear();
    }

    // Stays null while the controller has no engine, and HeroLook::remap is still called with it.
    const GameState* state = controller_.engine() ? &controller_.engine()->state : nullptr;
    cards_.clear();
    for (HeroClass heroClass : allCases<HeroClass>()) {
        const ArtRemap remap = HeroLook::remap(heroClass, controller_.appearance(), state);
        // The raw enum value doubles as the sprite name, so changing it also changes which
        // portrait is asked for.
        const std::string sprite(rawValue(heroClass));
        QVariantMap card;
        card["heroClass"] = static_cast<int>(heroClass);
        card["name"] = toQString(GameText::name(heroClass));
        card["summary"] = toQString(GameText::summary(heroClass, locale));
        card["color"] = PanelStyle::color(heroClass);
        card["portrait"] = provider_.portraitAddress(sprite, remap, false);
        cards_.push_back(card);
    }
    Q_EMIT changed();
}

void ClassSelectModel::requestChoose(int heroClass) const {
    // The number comes from QML and is checked before the cast: with four classes, 0 to 3 pass,
    // while -1 and 4 are ignored.
    if (heroClass >= 0 && heroClass < static_cast<int>(caseCount<HeroClass>())) {
        const auto action = choose;  // the action may close the overlay that holds this model
        action(static_cast<HeroClass>(heroClass));
    }
}

void ClassSelectModel::requestLook(int heroClass) const {
    if (heroClass >= 0 && heroClass < static_cast<int>(caseCount<HeroClass>())) {
        // The local copy keeps the callable alive if the hook destroys this model while it runs.
        const auto action = look;
        action(static_cast<HeroClass>(heroClass));
    }
}

}  // namespace kestrovan
