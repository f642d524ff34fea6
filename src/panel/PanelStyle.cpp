#include "panel/PanelStyle.h"

#include "panel/PixelText.h"

#include "base/Resources.h"
#include "base/Saturating.h"
#include "hibit/RGBA.h"
#include "scene/SpiritLayer.h"
#include "viewdata/PanelModel.h"

#include <QtQml/QJSEngine>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrovan {

namespace {

QColor rgb(int r, int g, int b) {
    return QColor(r, g, b);
}

QColor hexColor(std::string_view text) {
    const RGBA color = RGBA::hex(text);
    return QColor(color.r, color.g, color.b);
}

double& sharedDeviceScale() {
    static double scale = 1;
    return scale;
}

// The live instances, told when a shared scale changes (main thread). Never freed: instances may outlive the program's
// static objects.
std::vector<PanelStyle*>& instances() {
    static auto* live = new std::vector<PanelStyle*>;
    return *live;
}

// Sets a shared scale to `scale` when that is a new positive finite number,
// and tells every live instance.
void setShared(double& shared, double scale) {
    if (!(scale > 0) || !std::isfinite(scale) || scale == shared) {
        return;
    }
    shared = scale;
    // A copy: a listener may make or end an instance.
    const std::vector<PanelStyle*> live = instances();
    for (PanelStyle* style : live) {
        Q_EMIT style->deviceScaleChanged();
    }
}

}  // namespace

PanelStyle::PanelStyle(QObject* parent) : QObject(parent) {
    instances().push_back(this);
}

PanelStyle::~PanelStyle() {
    auto& live = instances();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

double PanelStyle::deviceScale() {
    return sharedDeviceScale();
}

void PanelStyle::setDeviceScale(double scale) {
    setShared(sharedDeviceScale(), scale);
}

QColor PanelStyle::color(PanelColor color) {
    const PanelRgb value = panelRgb(color);
    return rgb(value.r, value.g, value.b);
}

double PanelStyle::textSize(double size) {
    return std::round(size * 0.8 * 2) / 2;
}

FontRegistry& PanelStyle::fonts() {
    static FontRegistry registry(resourceRoot() / "Fonts");
    return registry;
}

QFont PanelStyle::pixel(double size) {
    return fonts().font(FontRegistry::pixelFace, size);
}

double PanelStyle::validScale(double scale) {
    return scale > 0 && std::isfinite(scale) ? scale : 1;
}

namespace {

constexpr int gridPixels = static_cast<int>(PanelStyle::pixelGrid);

// The size the face is drawn at for `pixels`: the nearest of the sizes it is
// drawn at (steps between one grid and two, whole grids above), halves
// downward. A row whose texts do not fit at it steps down together
// (smallerFacePixels).
int faceSizeFor(double pixels) {
    const int step = pixels <= 2 * gridPixels ? PanelStyle::pixelStep : gridPixels;
    return std::max(gridPixels, static_cast<int>(std::ceil(pixels / step - 0.5 - 1e-9)) * step);
}

// The least size the face is drawn at of `pixels` or more.
int faceSizeAtLeast(double pixels) {
    const int step = pixels < 2 * gridPixels ? PanelStyle::pixelStep : gridPixels;
    return std::max(gridPixels, static_cast<int>(std::ceil(pixels / step - 1e-9)) * step);
}

// The size at a scale of 1: the whole grids nearest to `size`, at least one,
// an emphasised text at least two.
int facePixelsAtOne(double size) {
    const int grids = std::max(1, static_cast<int>(std::lround(size / PanelStyle::pixelGrid)));
    return (size >= PanelStyle::emphasisSize ? std::max(grids, 2) : grids) * gridPixels;
}

}  // namespace

int PanelStyle::facePixels(double size, double deviceScale) {
    const double scale = validScale(deviceScale);
    const int pixels = faceSizeFor(facePixelsAtOne(size) * scale);
    if (size < emphasisSize) {
        return pixels;
    }
    return std::max(pixels, faceSizeAtLeast(emphasis * facePixels(captionSize, scale)));
}

int PanelStyle::smallerFacePixels(int pixels) {
    const int step = pixels > 2 * gridPixels ? gridPixels : pixelStep;
    return std::max(gridPixels, (pixels - 1) / step * step);
}

int PanelStyle::rowFacePixels(int pixels, const QJSValue& fits) const {
    for (int smaller = smallerFacePixels(pixels); smaller < pixels; smaller = smallerFacePixels(pixels)) {
        const QJSValue answer = fits.call({pixels});
        if (answer.isError()) {
            // The call caught it: thrown on, it is reported where the row's
            // binding is, as it would be without the call.
            if (QJSEngine* engine = qjsEngine(this)) {
                engine->throwError(answer);
            }
            return pixels;
        }
        if (answer.toBool()) {
            break;
        }
        pixels = smaller;
    }
    return pixels;
}

int PanelStyle::facePixelWidth(const QString& text, int pixels) {
    return PixelText::faceWidth(text, pixels, 0);
}

double PanelStyle::pixelSize(double size, double deviceScale) {
    const double scale = validScale(deviceScale);
    return facePixels(size, scale) / scale;
}

double PanelStyle::pixelWidth(const QString& text, double size, double deviceScale) {
    return PixelText::naturalWidth(text, size, deviceScale);
}

QFont PanelStyle::text(double size) {
    return fonts().font(FontRegistry::textFace, textSize(size));
}

QColor PanelStyle::color(HeroClass heroClass) {
    switch (heroClass) {
        case HeroClass::warrior:
            return pink();
        case HeroClass::mage:
            return cyan();
        case HeroClass::cleric:
            return yellow();
        case HeroClass::rogue:
            return violet();
        case HeroClass::bard:
            return rgb(255, 143, 182);
    }
    return ink();
}

QColor PanelStyle::color(Rarity rarity) {
    switch (rarity) {
        case Rarity::common:
            return rgb(200, 203, 232);
        case Rarity::rare:
            return rgb(41, 227, 255);
        case Rarity::epic:
            return rgb(169, 140, 255);
        case Rarity::legendary:
            return rgb(255, 216, 77);
    }
    return ink();
}

QColor PanelStyle::color(SpiritID spirit) {
    const auto& drawn = SpiritLayer::drawn();
    if (std::find(drawn.begin(), drawn.end(), spirit) == drawn.end()) {
        return ink2();
    }
    return spirit == SpiritID::knotling ? hexColor("#a6ec84") : hexColor("#ffae6e");
}

QColor PanelStyle::heroColor(int heroClass) {
    return heroClass >= 0 && heroClass <= static_cast<int>(HeroClass::bard) ? color(static_cast<HeroClass>(heroClass))
                                                                            : ink();
}

QColor PanelStyle::rarityColor(int rarity) {
    return rarity >= 0 && rarity <= static_cast<int>(Rarity::legendary) ? color(static_cast<Rarity>(rarity)) : ink();
}

QColor PanelStyle::spiritColor(int spirit) {
    return spirit >= 0 && spirit <= static_cast<int>(SpiritID::boxwick) ? color(static_cast<SpiritID>(spirit)) : ink2();
}

double PanelStyle::barFill(double fraction) {
    return fraction >= 0 ? std::min(fraction, 1.0) : 0.0;
}

QVariantList PanelStyle::pips(double level) {
    QVariantList lights;
    for (bool lit : PanelModel::pips(saturatingToInt64(level))) {
        lights.push_back(lit);
    }
    return lights;
}

}  // namespace kestrovan
