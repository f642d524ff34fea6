/*
 * Chooses the sky block's status text and button from the kind of place source. For a location or
 * a time zone, status hands the day's solar events to times, which fills in sunrise and sunset or
 * falls back to a polar text. With services off or access denied the events are not looked at, and
 * the button leads to the settings.
 */
#include "viewdata/SkySettings.h"

#include "text/UIText.h"

namespace kestrovan::SkySettings {

namespace {

namespace Key = UIText::Key;
using A = TextArgument;
using Kind = SkyLocation::Source::Kind;

std::string times(std::string_view key, const SolarEvents& events,
                  const std::function<std::string(SolarInstant)>& timeText, const std::optional<std::string>& city) {
    // One missing instant is enough for the polar text, since the sentence needs both times and
    // the dereferences below need both values.
    if (!events.sunrise || !events.sunset) {
        return UIText::text(events.polar == SolarEvents::Polar::day ? Key::skyNoSet : Key::skyNoRise);
    }
    std::vector<TextArgument> arguments =
        textArguments(A::text(timeText(*events.sunrise)), A::text(timeText(*events.sunset)));
    // The city goes third, after sunrise and sunset, and is passed just with the key for a zone
    // that has one.
    if (city) {
        arguments.push_back(A::text(*city));
    }
    return UIText::text(key, arguments);
}

}  // namespace

SkyStatus status(const SkyLocation::Source& source, const SolarEvents& events,
                 const std::function<std::string(SolarInstant)>& timeText) {
    switch (source.kind) {
        case Kind::location:
            return {times(Key::skyFromLocation, events, timeText, std::nullopt), SkyButton::update};
        case Kind::zone:
            if (source.place.city) {
                return {times(Key::skyFromZone, events, timeText, source.place.city), SkyButton::useLocation};
            }
            return {times(Key::skyFromZoneNoCity, events, timeText, std::nullopt), SkyButton::useLocation};
        case Kind::servicesOff:
            return {UIText::text(Key::skyServicesOff), SkyButton::openSettings};
        case Kind::denied:
            return {UIText::text(Key::skyDenied), SkyButton::openSettings};
    }
    return {};
}

std::string buttonTitle(SkyButton button) {
    switch (button) {
        case SkyButton::update:
            return UIText::text(Key::skyUpdateLocation);
        case SkyButton::useLocation:
            return UIText::text(Key::skyUseLocation);
        case SkyButton::openSettings:
            return UIText::text(Key::skyOpenSettings);
    }
    return {};
}

}  // namespace kestrovan::SkySettings
