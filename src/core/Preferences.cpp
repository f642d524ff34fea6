/*
 * Converts the automation switches to a JSON object and back. The writer and the reader list the
 * same six keys by hand, so a new switch needs a line in both functions as well as a field in the
 * struct.
 */
#include "core/Preferences.h"

#include "base/JsonCodec.h"

namespace kestrovan {

Json toJson(const Preferences& preferences) {
    Json json = Json::object();
    json["autoEquip"] = preferences.autoEquip;
    json["autoForge"] = preferences.autoForge;
    json["autoChoose"] = preferences.autoChoose;
    json["autoChooseProfile"] = preferences.autoChooseProfile;
    json["autoFightBoss"] = preferences.autoFightBoss;
    json["autoRebirth"] = preferences.autoRebirth;
    return json;
}

Preferences readPreferences(const Json& json) {
    // The defaults set here do not show in the result, because each field is overwritten from its
    // required member below.
    Preferences preferences;
    preferences.autoEquip = readBool(requiredMember(json, "autoEquip"));
    preferences.autoForge = readBool(requiredMember(json, "autoForge"));
    preferences.autoChoose = readBool(requiredMember(json, "autoChoose"));
    preferences.autoChooseProfile = readEnum<AutoChooseProfile>(requiredMember(json, "autoChooseProfile"));
    preferences.autoFightBoss = readBool(requiredMember(json, "autoFightBoss"));
    preferences.autoRebirth = readBool(requiredMember(json, "autoRebirth"));
    return preferences;
}

}  // namespace kestrovan
