#include "agents/ReadState.h"

#include "agents/LogTimestamp.h"
#include "agents/Sha256.h"
#include "base/JsonCodec.h"
#include "base/Saturating.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <stdexcept>

namespace kestrovan {

std::string ReadState::key(std::string_view name) {
    const std::array<std::uint8_t, 32> digest = sha256(name);
    static constexpr char hex[] = "0123456789abcdef";
    std::string key(32, '0');
    for (std::size_t i = 0; i < 16; ++i) {
        key[2 * i] = hex[digest[i] >> 4];
        key[2 * i + 1] = hex[digest[i] & 0x0f];
    }
    return key;
}

std::string ReadState::dayOf(std::chrono::system_clock::time_point instant, const Calendar& calendar) {
    const CalendarDay day = calendar.dayOf(instant);
    return fmt::format("{:04d}-{:02d}-{:02d}", day.year, day.month, day.day);
}

void ReadState::startDay(const std::string& newDay) {
    if (day == newDay) {
        return;
    }
    day = newDay;
    totalToday = 0;
    lastTokensAt.reset();
    counted.clear();
    unknownLinesToday = 0;
    recordsToday = 0;
}

Json instantToJson(std::chrono::system_clock::time_point instant) {
    // Whole seconds and their fraction apart, so that a time like x.25 comes out exactly.
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(instant.time_since_epoch()).count();
    std::int64_t seconds = nanoseconds / 1'000'000'000;
    std::int64_t fraction = nanoseconds % 1'000'000'000;
    if (fraction < 0) {
        seconds -= 1;
        fraction += 1'000'000'000;
    }
    return writeDouble(static_cast<double>(seconds) + static_cast<double>(fraction) / 1e9);
}

std::chrono::system_clock::time_point readInstant(const Json& value) {
    const double seconds = readDouble(value);
    const double whole = std::floor(seconds);
    return instantFromUnix(saturatingToInt64(whole), saturatingToInt64(std::round((seconds - whole) * 1e9)));
}

void to_json(Json& json, const ReadState::Cursor& cursor) {
    json = Json::object();
    json["fileNumber"] = cursor.fileNumber;
    json["size"] = cursor.size;
    json["modified"] = instantToJson(cursor.modified);
    json["offset"] = cursor.offset;
    json["heldBack"] = cursor.heldBack;
}

void from_json(const Json& json, ReadState::Cursor& cursor) {
    cursor.fileNumber = readUInt64(requiredMember(json, "fileNumber"));
    cursor.size = readUInt64(requiredMember(json, "size"));
    cursor.modified = readInstant(requiredMember(json, "modified"));
    cursor.offset = readUInt64(requiredMember(json, "offset"));
    cursor.heldBack = readBool(requiredMember(json, "heldBack"));
}

void to_json(Json& json, const ReadState& state) {
    json = Json::object();
    Json cursors = Json::object();
    state.cursors.forEach(
        [&](std::string_view key, const ReadState::Cursor& cursor) { cursors[std::string(key)] = cursor; });
    json["cursors"] = std::move(cursors);
    if (state.day) {
        json["day"] = *state.day;
    }
    json["totalToday"] = state.totalToday;
    if (state.lastTokensAt) {
        json["lastTokensAt"] = instantToJson(*state.lastTokensAt);
    }
    Json counted = Json::object();
    state.counted.forEach([&](std::string_view id, std::int64_t output) { counted[std::string(id)] = output; });
    json["counted"] = std::move(counted);
    json["unknownLinesToday"] = state.unknownLinesToday;
    json["recordsToday"] = state.recordsToday;
}

namespace {

// Scalars and keys go through the JSON library one at a time, so that numbers
// and escapes come out exactly as a dump of the whole tree writes them.
void appendValue(std::string& out, const Json& value) {
    out += value.dump();
}

void appendKey(std::string& out, std::string_view key, bool& first) {
    if (!first) {
        out += ',';
    }
    first = false;
    appendValue(out, Json(key));
    out += ':';
}

}  // namespace

void appendJson(std::string& out, const ReadState& state, const std::function<void(std::string&)>& spill) {
    // Members in the order of the tree's sorted keys.
    bool first = true;
    out += '{';
    appendKey(out, "counted", first);
    out += '{';
    bool firstRecord = true;
    state.counted.forEach([&](std::string_view id, std::int64_t output) {
        appendKey(out, id, firstRecord);
        out += std::to_string(output);
        if (spill) {
            spill(out);
        }
    });
    out += '}';
    appendKey(out, "cursors", first);
    out += '{';
    bool firstCursor = true;
    state.cursors.forEach([&](std::string_view key, const ReadState::Cursor& cursor) {
        appendKey(out, key, firstCursor);
        out += R"({"fileNumber":)";
        out += std::to_string(cursor.fileNumber);
        out += R"(,"heldBack":)";
        out += cursor.heldBack ? "true" : "false";
        out += R"(,"modified":)";
        appendValue(out, instantToJson(cursor.modified));
        out += R"(,"offset":)";
        out += std::to_string(cursor.offset);
        out += R"(,"size":)";
        out += std::to_string(cursor.size);
        out += '}';
        if (spill) {
            spill(out);
        }
    });
    out += '}';
    if (state.day) {
        appendKey(out, "day", first);
        appendValue(out, Json(*state.day));
    }
    if (state.lastTokensAt) {
        appendKey(out, "lastTokensAt", first);
        appendValue(out, instantToJson(*state.lastTokensAt));
    }
    appendKey(out, "recordsToday", first);
    out += std::to_string(state.recordsToday);
    appendKey(out, "totalToday", first);
    out += std::to_string(state.totalToday);
    appendKey(out, "unknownLinesToday", first);
    out += std::to_string(state.unknownLinesToday);
    out += '}';
}

namespace {

const Json& requiredObject(const Json& json, std::string_view key) {
    const Json& member = requiredMember(json, key);
    if (!member.is_object()) {
        throw JsonError("expected an object for \"" + std::string(key) + "\"");
    }
    return member;
}

}  // namespace

void from_json(const Json& json, ReadState& state) {
    ReadState read;
    const Json& cursors = requiredObject(json, "cursors");
    for (auto entry = cursors.begin(); entry != cursors.end(); ++entry) {
        ReadState::Cursor cursor;
        from_json(entry.value(), cursor);
        read.cursors.insert_or_assign(entry.key(), cursor);
    }
    if (const Json* day = optionalMember(json, "day")) {
        read.day = readString(*day);
    }
    read.totalToday = readInt64(requiredMember(json, "totalToday"));
    if (const Json* lastTokensAt = optionalMember(json, "lastTokensAt")) {
        read.lastTokensAt = readInstant(*lastTokensAt);
    }
    const Json& counted = requiredObject(json, "counted");
    for (auto entry = counted.begin(); entry != counted.end(); ++entry) {
        read.counted.insert_or_assign(entry.key(), readInt64(entry.value()));
    }
    read.unknownLinesToday = readInt64(requiredMember(json, "unknownLinesToday"));
    read.recordsToday = readInt64(requiredMember(json, "recordsToday"));
    state = std::move(read);
}

}  // namespace kestrovan
