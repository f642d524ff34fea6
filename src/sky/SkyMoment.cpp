/*
 * Builds the full state of the sky for one instant and place: the sun's position, the solar day
 * around it, the palette weights, the progress through day or night, and the tint. The weights
 * follow from the sun's two angles and must be set before the tint, which mixes the palettes by
 * them. Close to polar day or polar night, both progress values can stay empty.
 */
#include "sky/SkyMoment.h"

namespace kestrovan {

SkyMoment SkyMoment::at(SolarInstant date, SkyCoordinate coordinate, const SkyPalettes& palettes) {
    const auto [latitude, longitude] = coordinate;
    SkyMoment moment;
    moment.date = date;
    moment.sun = SolarPosition::at(date, latitude, longitude);
    moment.events = SolarDay::events(date, latitude, longitude);
    moment.weights = SkyWeights::at(moment.sun.elevation, moment.sun.hourAngle);

    const SolarEvents& events = moment.events;
    if (events.sunrise && events.sunset) {
        const SolarInstant sunrise = *events.sunrise;
        const SolarInstant sunset = *events.sunset;
        if (date < sunrise) {
            // One second before this solar day begins lies in the previous one, whose sunset
            // opened the current night.
            const SolarEvents previous = SolarDay::events(events.midnight - 1, latitude, longitude);
            if (previous.sunset) {
                moment.nightProgress = (date - *previous.sunset) / (sunrise - *previous.sunset);
            }
        } else if (date <= sunset) {
            moment.dayProgress = (date - sunrise) / (sunset - sunrise);
        } else {
            // `end` is already the first instant of the next solar day.
            const SolarEvents next = SolarDay::events(events.end, latitude, longitude);
            if (next.sunrise) {
                moment.nightProgress = (date - sunset) / (*next.sunrise - sunset);
            }
        }
    }
    moment.tint = SkyTint::blend(moment.weights, palettes);
    return moment;
}

}  // namespace kestrovan
