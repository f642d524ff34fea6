// Arbitrary bytes through the mana ledger's tolerant reader, the "mana" of a save file: it may
// refuse a document, never crash.
#include "base/JsonCodec.h"
#include "core/ManaLedger.h"
#include "core/SaveMigrations.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrovan;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Json document = parseWithinDepth(bytes, SaveMigrations::maxDepth);
    if (document.is_discarded()) {
        return 0;
    }
    try {
        (void)document.get<ManaLedger>();
    } catch (const JsonError&) {
    }
    return 0;
}
