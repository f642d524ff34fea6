// Arbitrary bytes through the game-state reader: it may refuse a document,
// never crash, and whatever it accepts must write and read back to an equal state.
#include "base/JsonCodec.h"
#include "core/GameState.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrovan;
    const Json document = Json::parse(data, data + size, nullptr, false);
    if (document.is_discarded()) {
        return 0;
    }
    try {
        const GameState state = readGameState(document);
        const GameState again = readGameState(Json::parse(toJson(state).dump()));
        if (!(again == state)) {
            std::abort();
        }
    } catch (const JsonError&) {
    }
    return 0;
}
