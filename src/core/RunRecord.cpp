/*
 * Ranks the damage sources of a run and converts the whole record to JSON and back. Ranking works
 * on copied entries and leaves the record as it was. In JSON, the members up to supportBySource
 * are required on reading, while the five after it are written and read as optional, so both
 * functions must agree on which group a field belongs to.
 */
#include "core/RunRecord.h"

#include "core/IndexedMapJson.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kestrovan {

// Gives fewer than count impacts when fewer sources qualify, and an empty list for a count of 0.
std::vector<RunRecord::Impact> RunRecord::topImpacts(std::size_t count) const {
    std::vector<std::pair<std::string, Impact>> entries;
    for (const auto& [source, damage] : damageBySource) {
        // Spirits and basic attacks are dropped before ranking, so they do not use up any of the
        // count places.
        if (std::holds_alternative<SpiritID>(source) || std::holds_alternative<impact::BasicAttack>(source)) {
            continue;
        }
        // The encoded key is built once per entry here, so the sort need not encode sources again
        // at each comparison.
        entries.emplace_back(source.encoded(), Impact{source, damage});
    }
    // Larger damage comes first, and equal damage is ordered by key. Sources a, b and c with
    // damage 30, 50 and 30 rank as b, a, c, so a count of 2 gives b and a.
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
    json["decisions"] = writeArray(record.decisions, [](const Decision& decision) { return toJson(decision); });
    json["damageBySource"] = toJson(record.damageBySource);
    json["supportBySource"] = toJson(record.supportBySource);
    writeOptional(json, "deaths", record.deaths);
    writeOptional(json, "bossFights", record.bossFights);
    writeOptional(json, "goldEarned", record.goldEarned, writeDouble);
    writeOptional(json, "goldSpent", record.goldSpent, writeDouble);
    writeOptional(json, "killsByKind", record.killsByKind, countsToJson<MonsterKind>);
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
    record.decisions = readArray<Decision>(requiredMember(json, "decisions"), "decisions", readDecision);
    record.damageBySource = readImpactMap(requiredMember(json, "damageBySource"));
    record.supportBySource = readImpactMap(requiredMember(json, "supportBySource"));
    record.deaths = readOptional<std::int64_t>(json, "deaths", readInt64);
    record.bossFights = readOptional<std::int64_t>(json, "bossFights", readInt64);
    record.goldEarned = readOptional<double>(json, "goldEarned", readDouble);
    record.goldSpent = readOptional<double>(json, "goldSpent", readDouble);
    // readCounts undoes what countsToJson writes, so a change to the form of one needs the same
    // change in the other.
    record.killsByKind = readOptional<EnumMap<MonsterKind, std::int64_t>>(json, "killsByKind", readCounts<MonsterKind>);
    return record;
}

}  // namespace kestrovan
