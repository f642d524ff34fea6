#pragma once

// The panel's visual vocabulary for QML: the palette (wrapping PanelPalette),
// the inner spacing and corner radius, the two bundled faces at their sizes,
// and the colour look-ups of hero classes, rarities and spirits.

#include "core/Identifiers.h"
#include "panel/FontRegistry.h"
#include "viewdata/PanelPalette.h"

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtQml/QJSValue>

namespace kestrovan {

class PanelStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor bg READ bg CONSTANT)
    Q_PROPERTY(QColor panel READ panel CONSTANT)
    Q_PROPERTY(QColor cell READ cell CONSTANT)
    Q_PROPERTY(QColor gap READ gap CONSTANT)
    Q_PROPERTY(QColor line READ line CONSTANT)
    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor ink2 READ ink2 CONSTANT)
    Q_PROPERTY(QColor ink3 READ ink3 CONSTANT)
    Q_PROPERTY(QColor pink READ pink CONSTANT)
    Q_PROPERTY(QColor cyan READ cyan CONSTANT)
    Q_PROPERTY(QColor selectedTile READ selectedTile CONSTANT)
    Q_PROPERTY(QColor yellow READ yellow CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor upgrade READ upgrade CONSTANT)
    Q_PROPERTY(QColor violet READ violet CONSTANT)
    Q_PROPERTY(QColor barTrack READ barTrack CONSTANT)
    Q_PROPERTY(QColor pipOff READ pipOff CONSTANT)
    Q_PROPERTY(QColor bossBorder READ bossBorder CONSTANT)
    Q_PROPERTY(QColor bossShade READ bossShade CONSTANT)
    Q_PROPERTY(double padding READ padding CONSTANT)
    Q_PROPERTY(double cornerRadius READ cornerRadius CONSTANT)
    Q_PROPERTY(QString windowSpace READ windowSpace CONSTANT)
    // Device pixels per panel point where the panel is drawn: its text-size
    // scale times the screen's pixel ratio. One value for the process, shown
    // by every instance; the panel's root view keeps it current.
    Q_PROPERTY(double deviceScale READ deviceScale WRITE setDeviceScale NOTIFY deviceScaleChanged)

public:
    explicit PanelStyle(QObject* parent = nullptr);
    ~PanelStyle() override;

    static QColor color(PanelColor color);
    static QColor bg() { return color(PanelColor::bg); }
    static QColor panel() { return color(PanelColor::panel); }
    static QColor cell() { return color(PanelColor::cell); }
    static QColor gap() { return color(PanelColor::gap); }
    static QColor line() { return color(PanelColor::line); }
    static QColor ink() { return color(PanelColor::ink); }
    static QColor ink2() { return color(PanelColor::ink2); }
    static QColor ink3() { return color(PanelColor::ink3); }
    static QColor pink() { return color(PanelColor::pink); }
    static QColor cyan() { return color(PanelColor::cyan); }
    static QColor selectedTile() { return color(PanelColor::selectedTile); }
    static QColor yellow() { return color(PanelColor::yellow); }
    static QColor amber() { return color(PanelColor::amber); }
    static QColor green() { return color(PanelColor::green); }
    static QColor upgrade() { return color(PanelColor::upgrade); }
    static QColor violet() { return color(PanelColor::violet); }
    static QColor barTrack() { return color(PanelColor::barTrack); }
    static QColor pipOff() { return color(PanelColor::pipOff); }
    static QColor bossBorder() { return color(PanelColor::bossBorder); }
    static QColor bossShade() { return color(PanelColor::bossShade); }

    static constexpr double paddingPoints = 10;
    static constexpr double cornerRadiusPoints = 12;
    static double padding() { return paddingPoints; }
    static double cornerRadius() { return cornerRadiusPoints; }
    static QString windowSpace() { return QStringLiteral("panel-window"); }

    // The pixel face's design grid: a glyph is 8 pixels tall and wide.
    static constexpr double pixelGrid = 8;
    // The pixel face at `size` points, unchanged (for pictures painted at a
    // size of their own).
    Q_INVOKABLE static QFont pixel(double size);
    // The size in points at which the pixel face is drawn at `deviceScale`
    // (facePixels), the height of one line of it.
    Q_INVOKABLE static double pixelSize(double size, double deviceScale);
    // The captions' size, and the least size of the emphasised texts (the
    // stat values, the titles), which stay `emphasis` times as tall as the
    // captions at every scale.
    static constexpr double captionSize = 7;
    static constexpr double emphasisSize = 10;
    static constexpr double emphasis = 1.7;
    // The sizes the face is drawn at between one grid and two go in steps of
    // `pixelStep` device pixels, each dot of the face 1 or 2 pixels; above
    // two grids it is drawn at whole grids only.
    static constexpr int pixelStep = 2;
    // The device pixels the pixel face is drawn at for `size` points at
    // `deviceScale` (the text size times the screen's pixel ratio): its size
    // at a scale of 1 (the whole grids nearest to `size`, at least one, and
    // for an emphasised text at least two), times the scale, taken to the
    // nearest step between one grid and two and to the nearest whole grid
    // above (halves downward); an emphasised text is then raised
    // to `emphasis` times the captions' size where it would fall short. So
    // the panel looks at every scale as at 1, Text size and the screen's
    // ratio alike, and no text is smaller than at a smaller scale.
    Q_INVOKABLE static int facePixels(double size, double deviceScale);
    // The next size down a row of texts steps to together when one of them
    // does not fit at `pixels`: a step between one grid and two, a whole
    // grid above; one grid at the least.
    static int smallerFacePixels(int pixels);
    // The face size a row of texts shares: the largest from `pixels` down,
    // a smallerFacePixels step at a time, at which `fits` (a script function
    // of a size in device pixels) says they all fit; one grid at the least.
    // An error `fits` throws is thrown on to the script.
    Q_INVOKABLE int rowFacePixels(int pixels, const QJSValue& fits) const;
    // Device pixels of `text` on one line with the face at `pixels`.
    Q_INVOKABLE static int facePixelWidth(const QString& text, int pixels);
    // `scale` when it is a positive finite number, else 1.
    static double validScale(double scale);
    // Points of `text` on one line in the pixel face at `size` (PixelText's
    // natural width).
    Q_INVOKABLE static double pixelWidth(const QString& text, double size, double deviceScale);
    // The text face at the nearest half point to 0.8 x `size`.
    Q_INVOKABLE static QFont text(double size);
    static double textSize(double size);
    static double deviceScale();
    static void setDeviceScale(double scale);

    // The process's registry over the resources' "Fonts" folder; the first
    // font asked for registers the files.
    static FontRegistry& fonts();
    static void registerFonts() { fonts().registerFonts(); }
    static bool fontsAvailable() { return fonts().fontsAvailable(); }

    static QColor color(HeroClass heroClass);
    static QColor color(Rarity rarity);
    static QColor color(SpiritID spirit);
    Q_INVOKABLE static QColor heroColor(int heroClass);
    Q_INVOKABLE static QColor rarityColor(int rarity);
    Q_INVOKABLE static QColor spiritColor(int spirit);

    // A bar's filled share: `fraction` at most 1 when it is 0 or more, else 0
    // (a negative or not-a-number fraction fills nothing).
    Q_INVOKABLE static double barFill(double fraction);
    // The five pips' lights for a level.
    Q_INVOKABLE static QVariantList pips(double level);

Q_SIGNALS:
    void deviceScaleChanged();
};

}  // namespace kestrovan
