/*
 * Grades a lost fight by the share of health left, and turns fights and losses into JSON and back.
 * Writer and reader share their member names, so renaming one side alone makes a required member
 * fail and an optional one silently read as none.
 */
#include "core/BossFight.h"

#include "base/JsonCodec.h"
#include "core/Rules.h"

namespace kestrovan {

BossLossTier BossLoss::tier(const Rules& rules) const {
    // Far is tested first and includes its threshold; a share exactly at the almost threshold is
    // close.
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
    // An empty optional leaves no member at all, so none stays distinct from a stored false or 0.
    writeOptional(json, "cracked", fight.cracked);
    writeOptional(json, "brooded", fight.brooded);
    writeOptional(json, "inkSeconds", fight.inkSeconds);
    return json;
}

BossFight readBossFight(const Json& json) {
    BossFight fight(readInt64(requiredMember(json, "secondsLeft")));
    fight.phasesAnnounced = readArray<std::int64_t>(requiredMember(json, "phasesAnnounced"), "health marks", readInt64);
    fight.enraged = readBool(requiredMember(json, "enraged"));
    fight.waveStartPending = readBool(requiredMember(json, "waveStartPending"));
    fight.cracked = readOptional<bool>(json, "cracked", readBool);
    fight.brooded = readOptional<bool>(json, "brooded", readBool);
    fight.inkSeconds = readOptional<std::int64_t>(json, "inkSeconds", readInt64);
    return fight;
}

Json toJson(const BossLoss& loss) {
    Json json = Json::object();
    // Throws for NaN or infinity, so such a loss is never written.
    json["healthLeft"] = writeDouble(loss.healthLeft);
    json["escaped"] = loss.escaped;
    return json;
}

BossLoss readBossLoss(const Json& json) {
    return BossLoss(readDouble(requiredMember(json, "healthLeft")), readBool(requiredMember(json, "escaped")));
}

}  // namespace kestrovan
