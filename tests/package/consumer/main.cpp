#include "core/Identifiers.h"
#include "core/SeededRandom.h"

#include <cstdint>
#include <iostream>

int main() {
    kestrovan::SeededRandom random{0};
    const auto raw = static_cast<std::uint64_t>(random.next() * 4294967296.0);
    std::cout << raw << ' ' << kestrovan::rawValue(kestrovan::HeroClass::warrior) << '\n';
    return 0;
}
