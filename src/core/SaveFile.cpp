/*
 * Converts the whole save envelope to and from JSON, leaving the game, rest and mana parts to
 * their own conversions. Reading is strict for the version, dates, game and rest, but forgiving
 * for looks and mana, where damage costs only that part. The reader accepts the version as it
 * finds it, so a document has to be lifted to the current version beforehand, as SaveStore::decode
 * does.
 */
#include "core/SaveFile.h"

#include "base/JsonCodec.h"

#include <charconv>

namespace kestrovan {

namespace {

std::int64_t runNumber(const std::string& key) {
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
    // Both tests are needed: from_chars reports an empty key or an overflow as an error, but for
    // "12x" it succeeds with 12 and stops at the x, which only the end pointer reveals.
    if (error != std::errc() || end != key.data() + key.size()) {
        throw JsonError("run number expected, found \"" + key + "\"");
    }
    return number;
}

// Throws at the first wrong shape or colour; readSaveFile then drops all looks, not just the
// damaged one.
std::map<std::string, std::map<std::string, std::string>> readAppearance(const Json& json) {
    std::map<std::string, std::map<std::string, std::string>> appearance;
    if (!json.is_object()) {
        throw JsonError("expected an object of looks");
    }
    for (const auto& [heroClass, regions] : json.items()) {
        if (!regions.is_object()) {
            throw JsonError("expected an object of colours");
        }
        // Creates the entry even when the class has no regions, so an empty object survives a
        // round trip.
        auto& colours = appearance[heroClass];
        for (const auto& [region, colour] : regions.items()) {
            colours.emplace(region, readString(colour));
        }
    }
    return appearance;
}

}  // namespace

SaveFile::SaveFile(Date savedAt, GameState game, RestLedger rest, std::map<std::int64_t, Date> runEndDates,
                   std::map<std::string, std::map<std::string, std::string>> appearance, ManaLedger mana)
    : savedAt(savedAt),
      game(std::move(game)),
      rest(rest),
      runEndDates(std::move(runEndDates)),
      appearance(std::move(appearance)),
      mana(std::move(mana)) {}

Json toJson(const SaveFile& file) {
    Json json = Json::object();
    json["version"] = file.version;
    json["savedAt"] = dateToJson(file.savedAt);
    json["game"] = toJson(file.game);
    json["rest"] = file.rest;
    Json ends = Json::object();
    for (const auto& [number, date] : file.runEndDates) {
        ends[std::to_string(number)] = dateToJson(date);
    }
    json["runEndDates"] = std::move(ends);
    json["appearance"] = file.appearance;
    json["mana"] = file.mana;
    return json;
}

SaveFile readSaveFile(const Json& json) {
    const std::int64_t version = readInt64(requiredMember(json, "version"));
    const Date savedAt = readDate(requiredMember(json, "savedAt"));
    GameState game = readGameState(requiredMember(json, "game"));
    const RestLedger rest = requiredMember(json, "rest").get<RestLedger>();

    const Json& ends = requiredMember(json, "runEndDates");
    if (!ends.is_object()) {
        throw JsonError("expected an object of run end dates");
    }
    std::map<std::int64_t, Date> runEndDates;
    for (const auto& [key, date] : ends.items()) {
        // Keys are compared as numbers, so "7" and "07" meet in one entry and the one visited
        // later wins.
        runEndDates[runNumber(key)] = readDate(date);
    }

    std::map<std::string, std::map<std::string, std::string>> appearance;
    if (const Json* looks = optionalMember(json, "appearance")) {
        try {
            appearance = readAppearance(*looks);
        } catch (const JsonError&) {
            appearance.clear();
        }
    }
    ManaLedger mana;
    if (const Json* ledger = optionalMember(json, "mana")) {
        try {
            // Only JsonError is absorbed here; other exceptions reach the caller.
            mana = ledger->get<ManaLedger>();
        } catch (const JsonError&) {
            mana = ManaLedger{};
        }
    }

    SaveFile file(savedAt, std::move(game), rest, std::move(runEndDates), std::move(appearance), std::move(mana));
    // The constructor always stamps currentVersion, so the version read is put back afterwards.
    file.version = version;
    return file;
}

}  // namespace kestrovan
