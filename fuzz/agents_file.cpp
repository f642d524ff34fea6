// Arbitrary bytes as agents.json: anything but a valid file reads as no
// states, and whatever is read can be written again.
#include "agents/AgentsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrovan;
    const auto states = AgentsFile::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (states.empty()) {
        return 0;
    }
    const auto again = AgentsFile::decode(AgentsFile::encode(states));
    if (again.size() != states.size()) {
        std::abort();
    }
    return 0;
}
