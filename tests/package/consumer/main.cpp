/*
 * Prints one seeded random draw and a hero class's raw value, or runs the game when asked.
 */
#include "core/Identifiers.h"
#include "core/SeededRandom.h"
#include "program/Program.h"

#include <QtQml/qqmlextensionplugin.h>

#include <cstdint>
#include <iostream>
#include <string_view>

// A statically linked QML plugin needs this reference, or the linker may leave it out.
Q_IMPORT_QML_PLUGIN(Kestrovan_PanelPlugin)

int main(int argc, char** argv) {
    // The whole game links from the package; only "--play" starts it.
    if (argc > 1 && std::string_view(argv[1]) == "--play") {
        return kestrovan::runProgram(argc, argv);
    }
    kestrovan::SeededRandom random{0};
    const auto raw = static_cast<std::uint64_t>(random.next() * 4294967296.0);
    std::cout << raw << ' ' << kestrovan::rawValue(kestrovan::HeroClass::warrior) << '\n';
    return 0;
}
