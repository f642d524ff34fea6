// Arbitrary bytes through the strict JSON readers: they may refuse, never crash.
#include "base/JsonCodec.h"
#include "core/Identifiers.h"
#include "core/SeededRandom.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrovan;
    // With exceptions switched off, malformed text comes back as a discarded value rather than a
    // throw.
    const Json document = Json::parse(data, data + size, nullptr, false);
    if (document.is_discarded()) {
        return 0;
    }
    // Each reader has its own try, so a refusal by one still lets the next see the same document.
    try {
        (void)document.get<SeededRandom>();
    } catch (const JsonError&) {
    }
    try {
        (void)enumMapFromJson<UpgradeID, std::int64_t>(document, [](const Json& v) { return readInt64(v); });
    } catch (const JsonError&) {
    }
    try {
        (void)enumSetFromJson<SpiritID>(document);
    } catch (const JsonError&) {
    }
    try {
        // Both conversions share one try: a number that readDouble refuses never reaches
        // readUInt32.
        if (document.is_number()) {
            (void)writeDouble(readDouble(document));
            (void)readUInt32(document);
        }
    } catch (const JsonError&) {
    }
    return 0;
}
