#include "core/GameState.h"

#include "core/Rules.h"

#include <utility>

namespace kestrovan {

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
    Json achievements = Json::array();
    for (AchievementID achievement : state.achievements) {
        achievements.push_back(std::string(rawValue(achievement)));
    }
    json["achievements"] = std::move(achievements);
    json["itemsDiscovered"] = state.itemsDiscovered;
    json["legendaryFound"] = state.legendaryFound;
    json["bestStage"] = state.bestStage;
    json["highestBossDefeated"] = state.highestBossDefeated;
    Json history = Json::array();
    for (const RunRecord& record : state.history) {
        history.push_back(toJson(record));
    }
    json["history"] = std::move(history);
    json["runsStarted"] = state.runsStarted;
    if (state.spiritsAwakened) {
        json["spiritsAwakened"] = enumSetToJson(*state.spiritsAwakened);
    }
    return json;
}

GameState readGameState(const Json& json) {
    RunState run = readRunState(requiredMember(json, "run"));
    GameState state(run.heroClass, 0);
    state.run = std::move(run);
    state.totalTicks = readInt64(requiredMember(json, "totalTicks"));
    state.totalKills = readInt64(requiredMember(json, "totalKills"));
    const Json& grimoire = requiredMember(json, "grimoire");
    if (!grimoire.is_array()) {
        throw JsonError("expected an array of grimoire keys");
    }
    for (const Json& key : grimoire) {
        state.grimoire.insert(readString(key));
    }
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
    const Json& achievements = requiredMember(json, "achievements");
    if (!achievements.is_array()) {
        throw JsonError("expected an array of achievements");
    }
    for (const Json& achievement : achievements) {
        state.achievements.push_back(readEnum<AchievementID>(achievement));
    }
    state.itemsDiscovered = readInt64(requiredMember(json, "itemsDiscovered"));
    state.legendaryFound = readBool(requiredMember(json, "legendaryFound"));
    state.bestStage = readInt64(requiredMember(json, "bestStage"));
    state.highestBossDefeated = readInt64(requiredMember(json, "highestBossDefeated"));
    const Json& history = requiredMember(json, "history");
    if (!history.is_array()) {
        throw JsonError("expected an array of run records");
    }
    for (const Json& record : history) {
        state.history.push_back(readRunRecord(record));
    }
    state.runsStarted = readInt64(requiredMember(json, "runsStarted"));
    if (const Json* spirits = optionalMember(json, "spiritsAwakened")) {
        state.spiritsAwakened = enumSetFromJson<SpiritID>(*spirits);
    }
    return state;
}

}  // namespace kestrovan
