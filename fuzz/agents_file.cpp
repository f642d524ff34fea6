// Arbitrary bytes as agents.json: anything but a valid file reads as no
// states, whatever is read can be written again, and reading as the text is
// parsed gives just what reading the whole JSON tree gives.
#include "agents/AgentsFile.h"
#include "base/JsonCodec.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>

namespace {

using namespace kestrovan;

std::map<Agent, ReadState> throughTree(std::string_view bytes) {
    try {
        const Json contents = Json::parse(bytes);
        if (readInt64(requiredMember(contents, "version")) != AgentsFile::version) {
            return {};
        }
        return enumMapFromJson<Agent, ReadState>(requiredMember(contents, "states"),
                                                 [](const Json& state) { return state.get<ReadState>(); });
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto states = AgentsFile::decode(bytes);
    if (states != throughTree(bytes)) {
        std::abort();
    }
    if (states.empty()) {
        return 0;
    }
    const auto again = AgentsFile::decode(AgentsFile::encode(states));
    if (again.size() != states.size()) {
        std::abort();
    }
    return 0;
}
