#include "core/Monster.h"

namespace kestrovan {

Json toJson(const Monster& monster) {
    Json json = Json::object();
    json["health"] = writeDouble(monster.health);
    json["maxHealth"] = writeDouble(monster.maxHealth);
    json["stunnedAttacks"] = monster.stunnedAttacks;
    json["poisonPerSecond"] = writeDouble(monster.poisonPerSecond);
    json["poisonSeconds"] = monster.poisonSeconds;
    if (monster.poisonSource) {
        json["poisonSource"] = toJson(*monster.poisonSource);
    }
    json["hitOnce"] = monster.hitOnce;
    json["isBoss"] = monster.isBoss;
    if (monster.kind) {
        json["kind"] = *monster.kind;
    }
    if (monster.bossKind) {
        json["bossKind"] = *monster.bossKind;
    }
    const auto writeFlag = [&json](const char* name, const std::optional<bool>& flag) {
        if (flag) {
            json[name] = *flag;
        }
    };
    writeFlag("revived", monster.revived);
    writeFlag("pounced", monster.pounced);
    writeFlag("shellUsed", monster.shellUsed);
    writeFlag("axeRaised", monster.axeRaised);
    writeFlag("freezeUsed", monster.freezeUsed);
    if (monster.reloadSeconds) {
        json["reloadSeconds"] = *monster.reloadSeconds;
    }
    if (monster.castSeconds) {
        json["castSeconds"] = *monster.castSeconds;
    }
    return json;
}

Monster readMonster(const Json& json) {
    std::optional<MonsterKind> kind;
    if (const Json* member = optionalMember(json, "kind")) {
        kind = readEnum<MonsterKind>(*member);
    }
    std::optional<BossKind> bossKind;
    if (const Json* member = optionalMember(json, "bossKind")) {
        bossKind = readEnum<BossKind>(*member);
    }
    Monster monster(readDouble(requiredMember(json, "health")), kind, bossKind);
    monster.maxHealth = readDouble(requiredMember(json, "maxHealth"));
    monster.stunnedAttacks = readInt64(requiredMember(json, "stunnedAttacks"));
    monster.poisonPerSecond = readDouble(requiredMember(json, "poisonPerSecond"));
    monster.poisonSeconds = readInt64(requiredMember(json, "poisonSeconds"));
    if (const Json* member = optionalMember(json, "poisonSource")) {
        monster.poisonSource = readImpactSource(*member);
    }
    monster.hitOnce = readBool(requiredMember(json, "hitOnce"));
    monster.isBoss = readBool(requiredMember(json, "isBoss"));
    const auto readFlag = [&json](const char* name) -> std::optional<bool> {
        if (const Json* member = optionalMember(json, name)) {
            return readBool(*member);
        }
        return std::nullopt;
    };
    monster.revived = readFlag("revived");
    monster.pounced = readFlag("pounced");
    monster.shellUsed = readFlag("shellUsed");
    monster.axeRaised = readFlag("axeRaised");
    monster.freezeUsed = readFlag("freezeUsed");
    if (const Json* member = optionalMember(json, "reloadSeconds")) {
        monster.reloadSeconds = readInt64(*member);
    }
    if (const Json* member = optionalMember(json, "castSeconds")) {
        monster.castSeconds = readInt64(*member);
    }
    return monster;
}

}  // namespace kestrovan
