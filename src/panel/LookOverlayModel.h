#pragma once

// What the hero colour editor shows for one class: the title and class
// name, one row of swatches per colour region (locked, selected, the four
// middle shades of each colour), whether the look is the class default, the
// info line for a hovered colour, and the colour remap of the preview. It
// reads the controller at every change of its looks or game; a pick goes
// straight to the controller, stored when the look model says it changes
// something. Whether the preview runs follows the panel's open and visible flags.

#include "core/Identifiers.h"
#include "hibit/ArtFile.h"

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kestrovan {

class ArtLibrary;
class GameController;
class PanelState;

class LookOverlayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString className READ className CONSTANT)
    Q_PROPERTY(QColor classColor READ classColor CONSTANT)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool isDefault READ isDefault NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    std::function<void()> back = [] {};

    // `mediaTime` is the clock the preview's hero loops on.
    LookOverlayModel(HeroClass heroClass, GameController& controller, ArtLibrary& library, PanelState& panel,
                     std::function<double()> mediaTime, QObject* parent = nullptr);
    ~LookOverlayModel() override;

    HeroClass heroClass() const { return heroClass_; }
    ArtLibrary& library() const { return library_; }
    const std::function<double()>& mediaTime() const { return mediaTime_; }
    // The class's current look as region letters to ramps.
    const ArtRemap& remap() const { return remap_; }

    QString title() const;
    QString className() const;
    QColor classColor() const;
    // Per region: id, label, swatches (id, locked, selected, bands: four colours).
    QVariantList rows() const { return rows_; }
    bool isDefault() const { return isDefault_; }
    // The panel is open and its window visible.
    bool running() const;

    // The info line for the hovered colour id ("" for none): text and color.
    Q_INVOKABLE QVariantMap infoLine(const QString& hovered) const;
    // The outline of a swatch: selection first, then hover, then lock.
    Q_INVOKABLE QColor swatchBorder(int row, int swatch, const QString& hovered) const;
    // Picks a colour in a row; a locked or already chosen colour changes nothing.
    Q_INVOKABLE void pick(int row, const QString& colorID);
    Q_INVOKABLE void resetLook();
    Q_INVOKABLE void requestBack() const;

    // Reads the controller again.
    void refresh();

Q_SIGNALS:
    void changed();
    void runningChanged();

private:
    struct Shown;

    HeroClass heroClass_;
    GameController& controller_;
    ArtLibrary& library_;
    PanelState& panel_;
    std::function<double()> mediaTime_;
    std::vector<std::pair<int, std::uint64_t>> observers_;  // field and token
    std::shared_ptr<Shown> shown_;
    QVariantList rows_;
    bool isDefault_ = true;
    ArtRemap remap_;
};

}  // namespace kestrovan
