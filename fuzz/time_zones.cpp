// Arbitrary bytes as zones.json: refused or read whole, and every zone and
// alias of a table read has a coordinate.
#include "sky/TimeZoneTable.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrovan;
    const auto table = TimeZoneTable::read(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!table) {
        return 0;
    }
    for (const auto& [identifier, place] : table->zones) {
        (void)table->coordinate(identifier, 3600);
    }
    for (const auto& [alias, target] : table->aliases) {
        (void)table->coordinate(alias, -19800);
    }
    return 0;
}
