#pragma once

// agents.json: every agent's read state, kept beside the save file.
//
// One compact JSON object with sorted keys, {"states":{...},"version":2},
// "states" keyed by the agent's raw value. Written atomically; a file that is
// missing, damaged, foreign or of another version reads as no states at all,
// and the transcripts of the day are then simply counted again.

#include "agents/ReadState.h"
#include "core/Identifiers.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

namespace kestrovan {

struct AgentsFile {
    AgentsFile() = delete;

    static constexpr std::int64_t version = 2;

    // The largest agents.json that is read; a larger one counts as unreadable.
    static constexpr std::size_t maxBytes = std::size_t{256} << 20;

    // The exact bytes written for these states.
    static std::string encode(const std::map<Agent, ReadState>& states);

    // Creates the containing folder when missing, then writes the file
    // atomically. The file keeps its previous content on any failure.
    static std::error_code write(const std::map<Agent, ReadState>& states, const std::filesystem::path& location);

    // The states held in the bytes, or an empty map for anything but a valid
    // version 2 file.
    static std::map<Agent, ReadState> decode(std::string_view bytes);

    // The states stored at the location, or an empty map when the file is
    // missing, unreadable or not valid.
    static std::map<Agent, ReadState> read(const std::filesystem::path& location);
};

}  // namespace kestrovan
