#include "agents/AgentsFile.h"

#include "base/AtomicFile.h"
#include "base/JsonCodec.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrovan {

namespace {

// The file's text into `out`, handing it to `spill` as it grows (see
// appendJson). Written piece by piece rather than as one JSON tree: the tree
// of a day with tens of thousands of transcripts takes several times the text.
void encodeInto(const std::map<Agent, ReadState>& states, std::string& out,
                const std::function<void(std::string&)>& spill) {
    std::vector<std::pair<std::string_view, const ReadState*>> named;
    for (const auto& [agent, state] : states) {
        named.emplace_back(rawValue(agent), &state);
    }
    std::sort(named.begin(), named.end());  // the keys in the order of a JSON object's
    out += R"({"states":{)";
    for (std::size_t i = 0; i < named.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += Json(named[i].first).dump();
        out += ':';
        appendJson(out, *named[i].second, spill);
    }
    out += R"(},"version":)";
    out += std::to_string(AgentsFile::version);
    out += '}';
}

// The text is written out in pieces of about this size.
constexpr std::size_t pieceBytes = std::size_t{64} << 10;

}  // namespace

std::string AgentsFile::encode(const std::map<Agent, ReadState>& states) {
    std::string out;
    encodeInto(states, out, {});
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
    // The text goes to the file as it is made: with tens of thousands of
    // transcripts it runs to megabytes, which the game need not hold at once.
    try {
        return writeFileAtomicallyInPieces(location, [&](const PutPiece& put) {
            std::string out;
            out.reserve(pieceBytes + 4096);
            encodeInto(states, out, [&](std::string& text) {
                if (text.size() >= pieceBytes) {
                    put(text);
                    text.clear();
                }
            });
            put(out);
        });
    } catch (const std::exception&) {
        return std::make_error_code(std::errc::invalid_argument);
    }
}

namespace {

// Reads the states as the text is parsed, without building its JSON tree: the
// tree of a day with tens of thousands of transcripts takes several times the
// text. It takes only the shape this program writes (members in any order);
// anything else (an unknown or repeated member, a null, an array) stops it,
// and the file is then read through the tree, which decides. Every value goes
// through the same readers the tree's reading uses.
class StreamedStates final : public nlohmann::json_sax<Json> {
public:
    // The states, or nothing when the text was not of the expected shape.
    std::optional<std::map<Agent, ReadState>> take() && {
        if (!done_) {
            return std::nullopt;
        }
        if (version_ != AgentsFile::version) {
            return std::map<Agent, ReadState>{};
        }
        return std::move(states_);
    }

    bool null() override { return false; }
    bool boolean(bool value) override { return scalar(Json(value)); }
    bool number_integer(number_integer_t value) override { return scalar(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return scalar(Json(value)); }
    bool string(string_t& value) override { return scalar(Json(std::move(value))); }
    bool binary(binary_t&) override { return false; }
    bool start_array(std::size_t) override { return false; }
    bool end_array() override { return false; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    bool key(string_t& name) override {
        switch (level_) {
            case Level::top:
                return member(name, {"states", "version"});
            case Level::state:
                return member(name, {"counted", "cursors", "day", "lastTokensAt", "recordsToday", "totalToday",
                                     "unknownLinesToday"});
            case Level::cursor:
                return member(name, {"fileNumber", "heldBack", "modified", "offset", "size"});
            case Level::states:
            case Level::cursors:
            case Level::counted:
                name_ = std::move(name);
                return true;
            case Level::none:
                break;
        }
        return false;
    }

    bool start_object(std::size_t) override {
        switch (level_) {
            case Level::none:
                return enter(Level::top, !done_);
            case Level::top:
                return enter(Level::states, name_ == "states");
            case Level::states: {
                const auto agent = enumFromRaw<Agent>(name_);
                if (!agent || states_.contains(*agent)) {
                    return false;
                }
                agent_ = *agent;
                state_ = ReadState();
                return enter(Level::state, true);
            }
            case Level::state:
                return enter(name_ == "cursors" ? Level::cursors : Level::counted,
                             name_ == "cursors" || name_ == "counted");
            case Level::cursors:
                cursorKey_ = std::move(name_);
                cursor_ = ReadState::Cursor();
                return enter(Level::cursor, true);
            case Level::cursor:
            case Level::counted:
                break;
        }
        return false;
    }

    bool end_object() override {
        const Level level = level_;
        const std::uint32_t seen = seen_.back();
        seen_.pop_back();
        const auto has = [&](std::initializer_list<std::string_view> names) {
            return std::all_of(names.begin(), names.end(), [&](std::string_view n) { return (seen & bit(n)) != 0; });
        };
        switch (level) {
            case Level::top:
                level_ = Level::none;
                done_ = has({"states", "version"});
                return done_;
            case Level::states:
                level_ = Level::top;
                return true;
            case Level::state:
                level_ = Level::states;
                if (!has({"counted", "cursors", "recordsToday", "totalToday", "unknownLinesToday"})) {
                    return false;
                }
                state_.cursors.shrink_to_fit();
                state_.counted.shrink_to_fit();
                states_.emplace(agent_, std::move(state_));
                return true;
            case Level::cursors:
            case Level::counted:
                level_ = Level::state;
                return true;
            case Level::cursor:
                level_ = Level::cursors;
                if (!has({"fileNumber", "heldBack", "modified", "offset", "size"})) {
                    return false;
                }
                state_.cursors.insert_or_assign(cursorKey_, cursor_);
                return true;
            case Level::none:
                break;
        }
        return false;
    }

private:
    enum class Level { none, top, states, state, cursors, cursor, counted };

    // The named members of an object, one bit each, in the order `member` was given them.
    static std::uint32_t bit(std::string_view name) {
        static constexpr std::string_view names[] = {
            "states",     "version",           "counted",    "cursors",  "day",      "lastTokensAt", "recordsToday",
            "totalToday", "unknownLinesToday", "fileNumber", "heldBack", "modified", "offset",       "size"};
        const auto found = std::find(std::begin(names), std::end(names), name);
        return found == std::end(names) ? 0 : std::uint32_t{1} << (found - std::begin(names));
    }

    bool member(string_t& name, std::initializer_list<std::string_view> known) {
        if (std::find(known.begin(), known.end(), name) == known.end() || (seen_.back() & bit(name)) != 0) {
            return false;
        }
        seen_.back() |= bit(name);
        name_ = std::move(name);
        return true;
    }

    bool enter(Level level, bool allowed) {
        if (!allowed) {
            return false;
        }
        level_ = level;
        seen_.push_back(0);
        return true;
    }

    bool scalar(const Json& value) {
        try {
            switch (level_) {
                case Level::top:
                    if (name_ != "version") {
                        return false;
                    }
                    version_ = readInt64(value);
                    return true;
                case Level::state:
                    if (name_ == "day") {
                        state_.day = readString(value);
                    } else if (name_ == "lastTokensAt") {
                        state_.lastTokensAt = readInstant(value);
                    } else if (name_ == "totalToday") {
                        state_.totalToday = readInt64(value);
                    } else if (name_ == "unknownLinesToday") {
                        state_.unknownLinesToday = readInt64(value);
                    } else if (name_ == "recordsToday") {
                        state_.recordsToday = readInt64(value);
                    } else {
                        return false;
                    }
                    return true;
                case Level::cursor:
                    if (name_ == "fileNumber") {
                        cursor_.fileNumber = readUInt64(value);
                    } else if (name_ == "size") {
                        cursor_.size = readUInt64(value);
                    } else if (name_ == "modified") {
                        cursor_.modified = readInstant(value);
                    } else if (name_ == "offset") {
                        cursor_.offset = readUInt64(value);
                    } else {
                        cursor_.heldBack = readBool(value);
                    }
                    return true;
                case Level::counted:
                    state_.counted.insert_or_assign(name_, readInt64(value));
                    return true;
                case Level::none:
                case Level::states:
                case Level::cursors:
                    break;
            }
        } catch (const JsonError&) {
        }
        return false;
    }

    Level level_ = Level::none;
    std::vector<std::uint32_t> seen_;  // the named members met, for each open object
    std::string name_;                 // the member whose value comes next
    bool done_ = false;
    std::int64_t version_ = 0;
    std::map<Agent, ReadState> states_;
    Agent agent_{};
    ReadState state_;
    std::string cursorKey_;
    ReadState::Cursor cursor_;
};

}  // namespace

std::map<Agent, ReadState> AgentsFile::decode(std::string_view bytes) {
    StreamedStates streamed;
    if (Json::sax_parse(bytes, &streamed)) {
        if (auto states = std::move(streamed).take()) {
            return std::move(*states);
        }
    }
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
