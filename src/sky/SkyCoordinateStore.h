#pragma once

// The last location fix, kept in the user defaults under "sky.latitude" and
// "sky.longitude" in degrees rounded to a tenth.

#include "platform/UserDefaults.h"
#include "sky/SkyMoment.h"

#include <optional>

namespace kestrovan {

// Rounds to a tenth of a degree, halves away from zero, never to -0.
double roundToTenthDegree(double degrees);

class SkyCoordinateStore {
public:
    static constexpr const char* latitudeKey = "sky.latitude";
    static constexpr const char* longitudeKey = "sky.longitude";

    // `defaults` must outlive the store and its copies.
    explicit SkyCoordinateStore(UserDefaults& defaults) : defaults_(&defaults) {}

    // The stored fix when both keys hold numbers that make a place on Earth
    // (latitude within ±90, longitude within ±180), else nothing.
    std::optional<SkyCoordinate> load() const;
    // Writes both keys, rounded to a tenth of a degree. A value that is not
    // finite is refused with std::invalid_argument and nothing is written.
    void save(SkyCoordinate coordinate);
    // Removes both keys.
    void remove();

private:
    UserDefaults* defaults_;
};

}  // namespace kestrovan
