/*
 * Saves a monster as a JSON object and rebuilds it from one. toJson and readMonster mirror each
 * other member by member, so a name or type changed in one must change in the other. Plain fields
 * are required on reading; optional ones may be absent.
 */
#include "core/Monster.h"

#include "base/JsonCodec.h"

namespace kestrovan {

Json toJson(const Monster& monster) {
    Json json = Json::object();
    // writeDouble throws on NaN or infinity, so such a monster fails at saving and not later at
    // loading.
    json["health"] = writeDouble(monster.health);
    json["maxHealth"] = writeDouble(monster.maxHealth);
    json["stunnedAttacks"] = monster.stunnedAttacks;
    json["poisonPerSecond"] = writeDouble(monster.poisonPerSecond);
    json["poisonSeconds"] = monster.poisonSeconds;
    // The lambda picks the ImpactSource overload of toJson.
    writeOptional(json, "poisonSource", monster.poisonSource, [](const ImpactSource& s) { return toJson(s); });
    json["hitOnce"] = monster.hitOnce;
    json["isBoss"] = monster.isBoss;
    writeOptional(json, "kind", monster.kind);
    writeOptional(json, "bossKind", monster.bossKind);
    // Absent and false differ under operator==, so an unset flag is left out and not written as
    // false.
    writeOptional(json, "revived", monster.revived);
    writeOptional(json, "pounced", monster.pounced);
    writeOptional(json, "shellUsed", monster.shellUsed);
    writeOptional(json, "axeRaised", monster.axeRaised);
    writeOptional(json, "freezeUsed", monster.freezeUsed);
    writeOptional(json, "reloadSeconds", monster.reloadSeconds);
    writeOptional(json, "castSeconds", monster.castSeconds);
    return json;
}

Monster readMonster(const Json& json) {
    // Both kinds are read ahead of the rest because the constructor takes them.
    const auto kind = readOptional<MonsterKind>(json, "kind", readEnum<MonsterKind>);
    const auto bossKind = readOptional<BossKind>(json, "bossKind", readEnum<BossKind>);
    Monster monster(readDouble(requiredMember(json, "health")), kind, bossKind);
    // The constructor sets maxHealth to the current health, so a monster saved at 30 of 100 would
    // come back as 30 of 30 without this line.
    monster.maxHealth = readDouble(requiredMember(json, "maxHealth"));
    monster.stunnedAttacks = readInt64(requiredMember(json, "stunnedAttacks"));
    monster.poisonPerSecond = readDouble(requiredMember(json, "poisonPerSecond"));
    monster.poisonSeconds = readInt64(requiredMember(json, "poisonSeconds"));
    monster.poisonSource = readOptional<ImpactSource>(json, "poisonSource", readImpactSource);
    monster.hitOnce = readBool(requiredMember(json, "hitOnce"));
    monster.isBoss = readBool(requiredMember(json, "isBoss"));
    monster.revived = readOptional<bool>(json, "revived", readBool);
    monster.pounced = readOptional<bool>(json, "pounced", readBool);
    monster.shellUsed = readOptional<bool>(json, "shellUsed", readBool);
    monster.axeRaised = readOptional<bool>(json, "axeRaised", readBool);
    monster.freezeUsed = readOptional<bool>(json, "freezeUsed", readBool);
    monster.reloadSeconds = readOptional<std::int64_t>(json, "reloadSeconds", readInt64);
    monster.castSeconds = readOptional<std::int64_t>(json, "castSeconds", readInt64);
    return monster;
}

}  // namespace kestrovan
