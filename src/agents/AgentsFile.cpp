#include "agents/AgentsFile.h"

#include "base/AtomicFile.h"
#include "base/JsonCodec.h"

namespace kestrovan {

std::string AgentsFile::encode(const std::map<Agent, ReadState>& states) {
    Json contents = Json::object();
    contents["states"] = enumMapToJson(states, [](const ReadState& state) { return Json(state); });
    contents["version"] = version;
    return contents.dump();
}

std::error_code AgentsFile::write(const std::map<Agent, ReadState>& states, const std::filesystem::path& location) {
    std::error_code error;
    const std::filesystem::path folder = location.parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, error);
        if (error) {
            return error;
        }
    }
    std::string bytes;
    try {
        bytes = encode(states);
    } catch (const std::exception&) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    return writeFileAtomically(location, bytes);
}

std::map<Agent, ReadState> AgentsFile::decode(std::string_view bytes) {
    try {
        const Json contents = Json::parse(bytes);
        if (readInt64(requiredMember(contents, "version")) != version) {
            return {};
        }
        return enumMapFromJson<Agent, ReadState>(requiredMember(contents, "states"),
                                                 [](const Json& state) { return state.get<ReadState>(); });
    } catch (const std::exception&) {
        return {};
    }
}

std::map<Agent, ReadState> AgentsFile::read(const std::filesystem::path& location) {
    std::string bytes;
    if (readFileLimited(location, maxBytes, bytes)) {
        return {};
    }
    return decode(bytes);
}

}  // namespace kestrovan
