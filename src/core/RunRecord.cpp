#include "core/RunRecord.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kestrovan {

std::vector<RunRecord::Impact> RunRecord::topImpacts(std::size_t count) const {
    std::vector<std::pair<std::string, Impact>> entries;
    for (const auto& [source, damage] : damageBySource) {
        if (std::holds_alternative<SpiritID>(source) || std::holds_alternative<impact::BasicAttack>(source)) {
            continue;
        }
        entries.emplace_back(source.encoded(), Impact{source, damage});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        if (a.second.damage != b.second.damage) {
            return a.second.damage > b.second.damage;
        }
        return a.first < b.first;
    });
    std::vector<Impact> top;
    for (std::size_t i = 0; i < entries.size() && i < count; ++i) {
        top.push_back(entries[i].second);
    }
    return top;
}

Json toJson(const RunRecord& record) {
    Json json = Json::object();
    json["number"] = record.number;
    json["heroClass"] = std::string(rawValue(record.heroClass));
    json["startStage"] = record.startStage;
    json["maxStage"] = record.maxStage;
    json["heroLevel"] = record.heroLevel;
    json["ticks"] = record.ticks;
    json["kills"] = record.kills;
    json["bossesDefeated"] = record.bossesDefeated;
    json["runes"] = record.runes;
    Json decisions = Json::array();
    for (const Decision& decision : record.decisions) {
        decisions.push_back(toJson(decision));
    }
    json["decisions"] = std::move(decisions);
    json["damageBySource"] = toJson(record.damageBySource);
    json["supportBySource"] = toJson(record.supportBySource);
    if (record.deaths) {
        json["deaths"] = *record.deaths;
    }
    if (record.bossFights) {
        json["bossFights"] = *record.bossFights;
    }
    if (record.goldEarned) {
        json["goldEarned"] = writeDouble(*record.goldEarned);
    }
    if (record.goldSpent) {
        json["goldSpent"] = writeDouble(*record.goldSpent);
    }
    if (record.killsByKind) {
        json["killsByKind"] = countsToJson(*record.killsByKind);
    }
    return json;
}

RunRecord readRunRecord(const Json& json) {
    RunRecord record;
    record.number = readInt64(requiredMember(json, "number"));
    record.heroClass = readEnum<HeroClass>(requiredMember(json, "heroClass"));
    record.startStage = readInt64(requiredMember(json, "startStage"));
    record.maxStage = readInt64(requiredMember(json, "maxStage"));
    record.heroLevel = readInt64(requiredMember(json, "heroLevel"));
    record.ticks = readInt64(requiredMember(json, "ticks"));
    record.kills = readInt64(requiredMember(json, "kills"));
    record.bossesDefeated = readInt64(requiredMember(json, "bossesDefeated"));
    record.runes = readInt64(requiredMember(json, "runes"));
    const Json& decisions = requiredMember(json, "decisions");
    if (!decisions.is_array()) {
        throw JsonError("expected an array of decisions");
    }
    for (const Json& decision : decisions) {
        record.decisions.push_back(readDecision(decision));
    }
    record.damageBySource = readImpactMap(requiredMember(json, "damageBySource"));
    record.supportBySource = readImpactMap(requiredMember(json, "supportBySource"));
    if (const Json* deaths = optionalMember(json, "deaths")) {
        record.deaths = readInt64(*deaths);
    }
    if (const Json* bossFights = optionalMember(json, "bossFights")) {
        record.bossFights = readInt64(*bossFights);
    }
    if (const Json* goldEarned = optionalMember(json, "goldEarned")) {
        record.goldEarned = readDouble(*goldEarned);
    }
    if (const Json* goldSpent = optionalMember(json, "goldSpent")) {
        record.goldSpent = readDouble(*goldSpent);
    }
    if (const Json* killsByKind = optionalMember(json, "killsByKind")) {
        record.killsByKind = readCounts<MonsterKind>(*killsByKind);
    }
    return record;
}

}  // namespace kestrovan
