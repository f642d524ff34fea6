/*
 * Keeps one latitude and longitude pair in the user defaults, rounding on the way in and checking
 * on the way out. A pair with a missing, non-numeric or out-of-range half loads as no fix at all.
 */
#include "sky/SkyCoordinateStore.h"

#include <cmath>
#include <stdexcept>
#include <variant>

namespace kestrovan {

namespace {

std::optional<double> number(const UserDefaults& defaults, const char* key) {
    const auto value = defaults.value(key);
    if (!value) {
        return std::nullopt;
    }
    if (const auto* real = std::get_if<double>(&*value)) {
        return *real;
    }
    // A coordinate stored as a whole number, such as 52, loads as 52.0.
    if (const auto* whole = std::get_if<std::int64_t>(&*value)) {
        return static_cast<double>(*whole);
    }
    return std::nullopt;
}

}  // namespace

double roundToTenthDegree(double degrees) {
    const double rounded = std::round(degrees * 10) / 10;
    // -0.04 rounds to -0, which equals 0 and is replaced by plain zero.
    return rounded == 0 ? 0.0 : rounded;
}

std::optional<SkyCoordinate> SkyCoordinateStore::load() const {
    const auto latitude = number(*defaults_, latitudeKey);
    const auto longitude = number(*defaults_, longitudeKey);
    // The negated comparisons also reject NaN.
    if (!latitude || !longitude || !(std::fabs(*latitude) <= 90) || !(std::fabs(*longitude) <= 180)) {
        return std::nullopt;
    }
    return SkyCoordinate{*latitude, *longitude};
}

void SkyCoordinateStore::save(SkyCoordinate coordinate) {
    // Both halves are checked before the first write.
    if (!std::isfinite(coordinate.latitude) || !std::isfinite(coordinate.longitude)) {
        throw std::invalid_argument("sky coordinate is not finite");
    }
    defaults_->setDouble(latitudeKey, roundToTenthDegree(coordinate.latitude));
    defaults_->setDouble(longitudeKey, roundToTenthDegree(coordinate.longitude));
}

void SkyCoordinateStore::remove() {
    defaults_->remove(latitudeKey);
    defaults_->remove(longitudeKey);
}

}  // namespace kestrovan
