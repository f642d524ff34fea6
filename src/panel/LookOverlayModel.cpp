/*
 * Prepares the colour editor's rows of swatches for one hero class and hands the user's choices to
 * the controller. Observers on the controller's looks, engine and snapshot call refresh, which
 * rebuilds the rows, the default flag and the remap together and then signals QML. A pick or reset
 * writes only to the controller and touches no member here, so the new state returns through those
 * same observers. Hover and pick calls name a row by its index, which is looked up in the rows
 * kept from the last refresh.
 */
#include "panel/LookOverlayModel.h"

#include "base/Enum.h"
#include "game/GameController.h"
#include "panel/PanelState.h"
#include "panel/PanelStyle.h"
#include "panel/QtText.h"
#include "text/GameText.h"
#include "text/UIText.h"
#include "viewdata/LookModel.h"

namespace kestrovan {

namespace {

QColor shade(const RGBA& c) {
    return QColor(c.r, c.g, c.b, c.a);
}

using Field = GameController::Field;

}  // namespace

// The rows as last read, for the hover and pick rules.
struct LookOverlayModel::Shown {
    // Has the same order as the rows_ list given to QML, because refresh builds that list from
    // this one. An index coming from QML is therefore valid for both.
    std::vector<LookModel::Row> rows;
};

LookOverlayModel::LookOverlayModel(HeroClass heroClass, GameController& controller, ArtLibrary& library,
                                   PanelState& panel, std::function<double()> mediaTime, QObject* parent)
    : QObject(parent),
      heroClass_(heroClass),
      controller_(controller),
      library_(library),
      panel_(panel),
      mediaTime_(std::move(mediaTime)),
      shown_(std::make_shared<Shown>()) {
    for (Field field : {Field::appearance, Field::engine, Field::snapshot}) {
        // The callback captures `this`, so each token is kept with its field and handed back in
        // the destructor.
        observers_.emplace_back(static_cast<int>(field), controller_.observe(field, [this] { refresh(); }));
    }
    // Both flags feed running(), which stores nothing itself, so a change of either one has to
    // announce it.
    connect(&panel_, &PanelState::isOpenChanged, this, &LookOverlayModel::runningChanged);
    connect(&panel_, &PanelState::windowVisibleChanged, this, &LookOverlayModel::runningChanged);
    // Fills the rows at once, so the model is complete before the first change arrives.
    refresh();
}

LookOverlayModel::~LookOverlayModel() {
    for (const auto& [field, token] : observers_) {
        // Without this the controller would keep callbacks that point to a destroyed model.
        controller_.removeObserver(static_cast<Field>(field), token);
    }
}

QString LookOverlayModel::title() const {
    return toQString(UIText::text(UIText::Key::lookTitle));
}

QString LookOverlayModel::className() const {
    return toQString(GameText::name(heroClass_));
}

QColor LookOverlayModel::classColor() const {
    return PanelStyle::color(heroClass_);
}

bool LookOverlayModel::running() const {
    return panel_.isOpen() && panel_.windowVisible();
}

void LookOverlayModel::refresh() {
    // With no engine there is no game, and the look model is given a null state.
    const GameState* state = controller_.engine() ? &controller_.engine()->state : nullptr;
    const Appearance& appearance = controller_.appearance();
    shown_->rows = LookModel::rows(heroClass_, appearance, state);
    isDefault_ = LookModel::isDefault(heroClass_, appearance, state);
    remap_ = LookModel::look(heroClass_, appearance, state).remap(heroClass_, state);

    rows_.clear();
    for (const LookModel::Row& row : shown_->rows) {
        QVariantList swatches;
        for (const LookModel::Swatch& swatch : row.swatches) {
            // Entries 1 to 4 are read, so a ramp needs at least five colours; entry 0 is left out.
            const auto& colors = swatch.color.ramp.colors;
            swatches.push_back(QVariantMap{
                {"id", toQString(swatch.color.id)},
                {"locked", swatch.locked},
                {"selected", swatch.selected},
                {"bands", QVariantList{shade(colors[1]), shade(colors[2]), shade(colors[3]), shade(colors[4])}}});
        }
        rows_.push_back(QVariantMap{{"id", toQString(row.region.id)},
                                    {"label", toQString(LookModel::name(row.region))},
                                    {"swatches", swatches}});
    }
    // Comes last, so that readers of rows, isDefault and remap all get values from the same
    // refresh.
    Q_EMIT changed();
}

// QML passes an empty string for no hover, which becomes nullopt for the look model.
QVariantMap LookOverlayModel::infoLine(const QString& hovered) const {
    const LookModel::InfoLine line =
        LookModel::infoLine(shown_->rows, hovered.isEmpty() ? std::nullopt : std::optional(hovered.toStdString()));
    return {{"text", toQString(line.text)}, {"color", PanelStyle::color(line.color)}};
}

QColor LookOverlayModel::swatchBorder(int row, int swatch, const QString& hovered) const {
    // An index outside the rows last read gets the plain line colour instead of an error: with
    // three rows, both -1 and 3 end here.
    if (row < 0 || static_cast<std::size_t>(row) >= shown_->rows.size()) {
        return PanelStyle::line();
    }
    const auto& swatches = shown_->rows[static_cast<std::size_t>(row)].swatches;
    if (swatch < 0 || static_cast<std::size_t>(swatch) >= swatches.size()) {
        return PanelStyle::line();
    }
    return PanelStyle::color(
        LookModel::border(swatches[static_cast<std::size_t>(swatch)],
                          hovered.isEmpty() ? std::nullopt : std::optional(hovered.toStdString())));
}

void LookOverlayModel::pick(int row, const QString& colorID) {
    if (row < 0 || static_cast<std::size_t>(row) >= shown_->rows.size()) {
        return;
    }
    // The looks and the game as they are at the click.
    const GameState* state = controller_.engine() ? &controller_.engine()->state : nullptr;
    const auto chosen = LookModel::picking(colorID.toStdString(), shown_->rows[static_cast<std::size_t>(row)].region,
                                           heroClass_, controller_.appearance(), state);
    // No value means the pick changes nothing, so nothing is stored. The choice is worked out
    // before setLook, whose notice may run refresh and replace the rows it was read from.
    if (chosen) {
        controller_.setLook(*chosen, heroClass_);
    }
}

void LookOverlayModel::resetLook() {
    controller_.setLook(LookModel::reset(heroClass_), heroClass_);
}

void LookOverlayModel::requestBack() const {
    const auto action = back;  // the action may close the overlay that holds this model
    action();
}

}  // namespace kestrovan
