#include "core/BossFight.h"

#include "core/Rules.h"

namespace kestrovan {

BossLossTier BossLoss::tier(const Rules& rules) const {
    if (healthLeft >= rules.bossLossFarShare) {
        return BossLossTier::far;
    }
    if (healthLeft < rules.bossLossAlmostShare) {
        return BossLossTier::almost;
    }
    return BossLossTier::close;
}

Json toJson(const BossFight& fight) {
    Json json = Json::object();
    json["secondsLeft"] = fight.secondsLeft;
    json["phasesAnnounced"] = fight.phasesAnnounced;
    json["enraged"] = fight.enraged;
    json["waveStartPending"] = fight.waveStartPending;
    if (fight.cracked) {
        json["cracked"] = *fight.cracked;
    }
    if (fight.brooded) {
        json["brooded"] = *fight.brooded;
    }
    if (fight.inkSeconds) {
        json["inkSeconds"] = *fight.inkSeconds;
    }
    return json;
}

BossFight readBossFight(const Json& json) {
    BossFight fight(readInt64(requiredMember(json, "secondsLeft")));
    const Json& phases = requiredMember(json, "phasesAnnounced");
    if (!phases.is_array()) {
        throw JsonError("expected an array of health marks");
    }
    for (const Json& phase : phases) {
        fight.phasesAnnounced.push_back(readInt64(phase));
    }
    fight.enraged = readBool(requiredMember(json, "enraged"));
    fight.waveStartPending = readBool(requiredMember(json, "waveStartPending"));
    if (const Json* cracked = optionalMember(json, "cracked")) {
        fight.cracked = readBool(*cracked);
    }
    if (const Json* brooded = optionalMember(json, "brooded")) {
        fight.brooded = readBool(*brooded);
    }
    if (const Json* inkSeconds = optionalMember(json, "inkSeconds")) {
        fight.inkSeconds = readInt64(*inkSeconds);
    }
    return fight;
}

Json toJson(const BossLoss& loss) {
    Json json = Json::object();
    json["healthLeft"] = writeDouble(loss.healthLeft);
    json["escaped"] = loss.escaped;
    return json;
}

BossLoss readBossLoss(const Json& json) {
    return BossLoss(readDouble(requiredMember(json, "healthLeft")), readBool(requiredMember(json, "escaped")));
}

}  // namespace kestrovan
