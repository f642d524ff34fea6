#include "app/AppServices.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace kestrovan {

// A missing service is the caller's mistake, told at once rather than
// covered by a stand-in.
void requireServices(const AppServices& s) {
    const std::pair<bool, const char*> required[] = {
        {s.settings != nullptr, "settings"},
        {s.mainQueue != nullptr, "mainQueue"},
        {s.worker != nullptr, "worker"},
        {static_cast<bool>(s.uptime), "uptime"},
        {static_cast<bool>(s.mediaTime), "mediaTime"},
        {s.gameClock != nullptr, "gameClock"},
        {static_cast<bool>(s.now), "now"},
        {s.strip != nullptr, "strip"},
        {s.hotspot != nullptr, "hotspot"},
        {s.panel != nullptr, "panel"},
        {s.tray != nullptr, "tray"},
        {s.panelState != nullptr, "panelState"},
        {s.screens != nullptr, "screens"},
        {s.windows != nullptr, "windows"},
        {s.notices != nullptr, "notices"},
        {s.idle != nullptr, "idle"},
        {s.library != nullptr, "library"},
        {s.skyCycle != nullptr, "skyCycle"},
        {static_cast<bool>(s.bakeStill), "bakeStill"},
    };
    for (const auto& [given, name] : required) {
        if (!given) {
            throw std::invalid_argument(std::string("the coordinator needs the service '") + name +
                                        "', and none was given");
        }
    }
}

}  // namespace kestrovan
