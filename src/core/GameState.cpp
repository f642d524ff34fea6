/*
 * Converts the whole game to and from one JSON object and finds the land a run has reached. Writer
 * and reader use the same member names, so a renamed or added field has to change in both. Reading
 * fills a local state that is returned only after the last member has been read, so an exception
 * at any point hands nothing back.
 */
#include "core/GameState.h"

#include "core/IndexedMapJson.h"
#include "core/Rules.h"

#include <utility>

namespace kestrovan {

// Passes the highest stage, not the current one, to the overload that works on numbers, so falling
// back to an earlier stage does not change the land.
Land landOf(const GameState& state, const Rules& rules) {
    return landOf(state.run.maxStage, rules.bossEvery);
}

Json toJson(const GameState& state) {
    Json json = Json::object();
    json["run"] = toJson(state.run);
    json["totalTicks"] = state.totalTicks;
    json["totalKills"] = state.totalKills;
    json["grimoire"] = state.grimoire;
    json["legendaryPity"] = writeDouble(state.legendaryPity);
    json["nextItemID"] = state.nextItemID;
    json["rng"] = state.rng;
    json["offerRng"] = state.offerRng;
    json["preferences"] = toJson(state.preferences);
    json["runes"] = state.runes;
    json["runesEarned"] = state.runesEarned;
    json["runeLevels"] = countsToJson(state.runeLevels);
    json["rebirths"] = state.rebirths;
    json["bossesDefeatedTotal"] = state.bossesDefeatedTotal;
    json["achievements"] = enumListToJson(state.achievements);
    json["itemsDiscovered"] = state.itemsDiscovered;
    json["legendaryFound"] = state.legendaryFound;
    json["bestStage"] = state.bestStage;
    json["highestBossDefeated"] = state.highestBossDefeated;
    json["history"] = writeArray(state.history, [](const RunRecord& record) { return toJson(record); });
    json["runsStarted"] = state.runsStarted;
    // Absent and empty are different states: without a value no member is written, while an empty
    // set is still handed to the list writer. The equality operator tells the two apart as well.
    writeOptional(json, "spiritsAwakened", state.spiritsAwakened, enumListToJson<std::set<SpiritID>>);
    return json;
}

GameState readGameState(const Json& json) {
    // The run is read first because the constructor below needs its class.
    RunState run = readRunState(requiredMember(json, "run"));
    // Seed 0 has no lasting effect, since both random streams are replaced by the saved ones
    // further down. The class is taken here, before the next line moves the run away.
    GameState state(run.heroClass, 0);
    state.run = std::move(run);
    state.totalTicks = readInt64(requiredMember(json, "totalTicks"));
    state.totalKills = readInt64(requiredMember(json, "totalKills"));
    const auto grimoire = readArray<std::string>(requiredMember(json, "grimoire"), "grimoire keys", readString);
    // Going from list to set merges repeated keys, so a list of "a", "b", "a" gives two entries.
    state.grimoire = {grimoire.begin(), grimoire.end()};
    state.legendaryPity = readDouble(requiredMember(json, "legendaryPity"));
    state.nextItemID = readInt64(requiredMember(json, "nextItemID"));
    state.rng = requiredMember(json, "rng").get<SeededRandom>();
    state.offerRng = requiredMember(json, "offerRng").get<SeededRandom>();
    state.preferences = readPreferences(requiredMember(json, "preferences"));
    state.runes = readInt64(requiredMember(json, "runes"));
    state.runesEarned = readInt64(requiredMember(json, "runesEarned"));
    state.runeLevels = readCounts<RuneID>(requiredMember(json, "runeLevels"));
    state.rebirths = readInt64(requiredMember(json, "rebirths"));
    state.bossesDefeatedTotal = readInt64(requiredMember(json, "bossesDefeatedTotal"));
    // Stays a vector, because the order of the entries is the unlock order and a set would lose
    // it.
    state.achievements =
        readArray<AchievementID>(requiredMember(json, "achievements"), "achievements", readEnum<AchievementID>);
    state.itemsDiscovered = readInt64(requiredMember(json, "itemsDiscovered"));
    state.legendaryFound = readBool(requiredMember(json, "legendaryFound"));
    state.bestStage = readInt64(requiredMember(json, "bestStage"));
    state.highestBossDefeated = readInt64(requiredMember(json, "highestBossDefeated"));
    state.history = readArray<RunRecord>(requiredMember(json, "history"), "run records", readRunRecord);
    state.runsStarted = readInt64(requiredMember(json, "runsStarted"));
    // The one member that may be missing; the optional then stays empty and `awakenedSpirits`
    // returns an empty set.
    state.spiritsAwakened = readOptional<std::set<SpiritID>>(json, "spiritsAwakened", enumSetFromJson<SpiritID>);
    return state;
}

}  // namespace kestrovan
