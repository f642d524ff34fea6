/*
 * Turns a run in progress into a JSON object and back, with two functions that mirror each other
 * member by member. Writing fills an empty object; reading starts from a fresh run of the stored
 * class and overwrites its defaults. Plain fields of RunState must be present when read, while the
 * std::optional ones go through writeOptional and readOptional, so that absence survives a round
 * trip. A field added to one function needs its counterpart in the other under the same key.
 */
#include "core/RunState.h"

#include "core/IndexedMapJson.h"

namespace kestrovan {

// The keys are part of the save format. If one were renamed, readRunState would throw on existing
// saves for a required member and silently lose the value of an optional one. Doubles go through
// writeDouble to match readDouble on the way back.
Json toJson(const RunState& run) {
    Json json = Json::object();
    json["heroClass"] = run.heroClass;
    json["level"] = run.level;
    json["xp"] = writeDouble(run.xp);
    json["gold"] = writeDouble(run.gold);
    json["forgeLevel"] = run.forgeLevel;
    json["stage"] = run.stage;
    json["maxStage"] = run.maxStage;
    json["startStage"] = run.startStage;
    json["wave"] = run.wave;
    // The lambda picks one overload: toJson names a whole overload set, so its bare name could not
    // be passed as the element writer. The same holds for the other lambdas around toJson below.
    json["monsters"] = writeArray(run.monsters, [](const Monster& monster) { return toJson(monster); });
    json["heroHealth"] = writeDouble(run.heroHealth);
    json["shield"] = writeDouble(run.shield);
    writeOptional(json, "shieldSource", run.shieldSource, [](const ImpactSource& s) { return toJson(s); });
    json["lethalSaveUsed"] = run.lethalSaveUsed;
    json["bossGate"] = run.bossGate;
    json["blockedUntilTick"] = run.blockedUntilTick;
    writeOptional(json, "respawnIn", run.respawnIn);
    writeOptional(json, "spiritTicks", run.spiritTicks, countsToJson<SpiritID>);
    writeOptional(json, "activeSpirits", run.activeSpirits, enumListToJson<std::vector<SpiritID>>);
    // An optional that holds 0 is still written: deaths = 0 gives a "deaths" member of 0, unset
    // deaths gives no member. The defaulted operator== of RunState treats the two as different, so
    // writing 0 for an absent counter would break the round trip.
    writeOptional(json, "deaths", run.deaths);
    writeOptional(json, "bossFights", run.bossFights);
    writeOptional(json, "goldEarned", run.goldEarned, writeDouble);
    writeOptional(json, "goldSpent", run.goldSpent, writeDouble);
    writeOptional(json, "killsByKind", run.killsByKind, countsToJson<MonsterKind>);
    writeOptional(json, "sporeSeconds", run.sporeSeconds);
    writeOptional(json, "sporePerSecond", run.sporePerSecond, writeDouble);
    writeOptional(json, "venomSeconds", run.venomSeconds);
    writeOptional(json, "venomPerSecond", run.venomPerSecond, writeDouble);
    writeOptional(json, "heroFrozen", run.heroFrozen);
    json["ticks"] = run.ticks;
    // Equipment, and each Item below, converts through Json's own conversion instead of a toJson
    // overload; readRunState takes them back with the matching get<>.
    json["equipment"] = run.equipment;
    json["backpack"] = writeArray(run.backpack, [](const Item& item) { return Json(item); });
    json["upgradeLevels"] = countsToJson(run.upgradeLevels);
    json["evolutions"] = enumListToJson(run.evolutions);
    json["pendingChoices"] = run.pendingChoices;
    writeOptional(json, "currentOffer", run.currentOffer, [](const std::vector<Choice>& c) { return toJson(c); });
    writeOptional(json, "bossFight", run.bossFight, [](const BossFight& f) { return toJson(f); });
    writeOptional(json, "lastBossLoss", run.lastBossLoss, [](const BossLoss& l) { return toJson(l); });
    json["bossesDefeated"] = run.bossesDefeated;
    json["nextBossAttempt"] = run.nextBossAttempt;
    json["lastProgressTick"] = run.lastProgressTick;
    json["decisions"] = writeArray(run.decisions, [](const Decision& decision) { return toJson(decision); });
    json["kills"] = run.kills;
    json["damageBySource"] = toJson(run.damageBySource);
    json["supportBySource"] = toJson(run.supportBySource);
    return json;
}

RunState readRunState(const Json& json) {
    // RunState has no default constructor, so the class is read first and a missing "heroClass"
    // ends the read before anything else is looked at.
    RunState run(readEnum<HeroClass>(requiredMember(json, "heroClass")));
    run.level = readInt64(requiredMember(json, "level"));
    run.xp = readDouble(requiredMember(json, "xp"));
    run.gold = readDouble(requiredMember(json, "gold"));
    run.forgeLevel = readInt64(requiredMember(json, "forgeLevel"));
    run.stage = readInt64(requiredMember(json, "stage"));
    run.maxStage = readInt64(requiredMember(json, "maxStage"));
    run.startStage = readInt64(requiredMember(json, "startStage"));
    run.wave = readInt64(requiredMember(json, "wave"));
    run.monsters = readArray<Monster>(requiredMember(json, "monsters"), "monsters", readMonster);
    run.heroHealth = readDouble(requiredMember(json, "heroHealth"));
    run.shield = readDouble(requiredMember(json, "shield"));
    run.shieldSource = readOptional<ImpactSource>(json, "shieldSource", readImpactSource);
    run.lethalSaveUsed = readBool(requiredMember(json, "lethalSaveUsed"));
    run.bossGate = readInt64(requiredMember(json, "bossGate"));
    run.blockedUntilTick = readInt64(requiredMember(json, "blockedUntilTick"));
    // Migrations after version 2 add no members, so a field that older saves lack must be read as
    // optional, like these, or be filled in by a migration step. A new requiredMember without such
    // a step would make those saves unreadable.
    run.respawnIn = readOptional<std::int64_t>(json, "respawnIn", readInt64);
    run.spiritTicks = readOptional<EnumMap<SpiritID, std::int64_t>>(json, "spiritTicks", readCounts<SpiritID>);
    run.activeSpirits = readOptional<std::vector<SpiritID>>(json, "activeSpirits", readEnumList<SpiritID>);
    run.deaths = readOptional<std::int64_t>(json, "deaths", readInt64);
    run.bossFights = readOptional<std::int64_t>(json, "bossFights", readInt64);
    run.goldEarned = readOptional<double>(json, "goldEarned", readDouble);
    run.goldSpent = readOptional<double>(json, "goldSpent", readDouble);
    run.killsByKind = readOptional<EnumMap<MonsterKind, std::int64_t>>(json, "killsByKind", readCounts<MonsterKind>);
    run.sporeSeconds = readOptional<std::int64_t>(json, "sporeSeconds", readInt64);
    run.sporePerSecond = readOptional<double>(json, "sporePerSecond", readDouble);
    run.venomSeconds = readOptional<std::int64_t>(json, "venomSeconds", readInt64);
    run.venomPerSecond = readOptional<double>(json, "venomPerSecond", readDouble);
    run.heroFrozen = readOptional<bool>(json, "heroFrozen", readBool);
    run.ticks = readInt64(requiredMember(json, "ticks"));
    run.equipment = requiredMember(json, "equipment").get<Equipment>();
    run.backpack =
        readArray<Item>(requiredMember(json, "backpack"), "items", [](const Json& item) { return item.get<Item>(); });
    run.upgradeLevels = readCounts<UpgradeID>(requiredMember(json, "upgradeLevels"));
    run.evolutions = readEnumList<EvolutionID>(requiredMember(json, "evolutions"));
    run.pendingChoices = readInt64(requiredMember(json, "pendingChoices"));
    run.currentOffer = readOptional<std::vector<Choice>>(json, "currentOffer", readChoices);
    run.bossFight = readOptional<BossFight>(json, "bossFight", readBossFight);
    run.lastBossLoss = readOptional<BossLoss>(json, "lastBossLoss", readBossLoss);
    run.bossesDefeated = readInt64(requiredMember(json, "bossesDefeated"));
    run.nextBossAttempt = readInt64(requiredMember(json, "nextBossAttempt"));
    run.lastProgressTick = readInt64(requiredMember(json, "lastProgressTick"));
    // Version 1 saves have no "decisions", "kills", "damageBySource" or "supportBySource". All
    // four can be required here because addRunHistory puts them in, empty or 0, before the save is
    // read.
    run.decisions = readArray<Decision>(requiredMember(json, "decisions"), "decisions", readDecision);
    run.kills = readInt64(requiredMember(json, "kills"));
    run.damageBySource = readImpactMap(requiredMember(json, "damageBySource"));
    run.supportBySource = readImpactMap(requiredMember(json, "supportBySource"));
    // Reached only when each required member was found and read; an exception on the way discards
    // the half-filled local, so callers never see a partial run.
    return run;
}

}  // namespace kestrovan
