#include "scene/HiBitLayout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kestrovan {

HiBitLayout::HiBitLayout(StageRect bounds, double scale) : bounds_(bounds), scale_(scale) {
    if (!(scale > 0) || !std::isfinite(scale)) {
        throw std::invalid_argument("a stage layout needs a scale above zero");
    }
    artSize_ = {artWidth, std::floor(bounds.height / scale)};
    visibleWidth_ = std::min(std::floor(bounds.width / scale), static_cast<double>(artWidth));
    ground_ = bounds.minY() + groundRows * scale;
    hero_ = {bounds.minX() + 6 * scale, ground_};
    for (std::size_t i = 0; i < slotXs.size(); ++i) {
        slots_[i] = {bounds.minX() + slotXs[i] * scale, ground_};
    }
    boss_ = {bounds.minX() + 120 * scale, ground_};
    for (std::size_t i = 0; i < broodXs.size(); ++i) {
        brood_[i] = {bounds.minX() + broodXs[i] * scale, ground_};
    }
    for (std::size_t i = 0; i < spiritSpots.size(); ++i) {
        const auto [x, height] = spiritSpots[i];
        spirits_[i] = point(x, height + groundRows);
    }
    for (std::size_t i = 0; i < spiritRestXs.size(); ++i) {
        spiritRests_[i] = {bounds.minX() + spiritRestXs[i] * scale, ground_};
    }
    const double m = std::min(visibleWidth_ - 6, 214.0) - 7;
    badges_ = {point(m - 20, 28), point(m - 10, 28), point(m, 28)};
}

StagePoint HiBitLayout::point(double x, double y) const {
    return {bounds_.minX() + x * scale_, bounds_.minY() + y * scale_};
}

}  // namespace kestrovan
