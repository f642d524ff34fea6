#include "agents/AgentsFile.h"

#include "base/AtomicFile.h"
#include "base/JsonCodec.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kestrovan {

std::string AgentsFile::encode(const std::map<Agent, ReadState>& states) {
    // Written piece by piece rather than as one JSON tree: the tree of a day
    // with tens of thousands of transcripts takes several times the text.
    std::vector<std::pair<std::string_view, const ReadState*>> named;
    std::size_t entries = 0;
    for (const auto& [agent, state] : states) {
        named.emplace_back(rawValue(agent), &state);
        entries += state.cursors.size() + state.counted.size();
    }
    std::sort(named.begin(), named.end());  // the keys in the order of a JSON object's
    std::string out;
    out.reserve(64 + entries * 96);
    out += R"({"states":{)";
    for (std::size_t i = 0; i < named.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += Json(named[i].first).dump();
        out += ':';
        appendJson(out, *named[i].second);
    }
    out += R"(},"version":)";
    out += std::to_string(version);
    out += '}';
    return out;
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
