#include "core/Decision.h"

namespace kestrovan {

Json toJson(const std::vector<Choice>& choices) {
    Json array = Json::array();
    for (const Choice& choice : choices) {
        array.push_back(encodeChoice(choice));
    }
    return array;
}

std::vector<Choice> readChoices(const Json& json) {
    if (!json.is_array()) {
        throw JsonError("expected an array of offer options");
    }
    std::vector<Choice> choices;
    choices.reserve(json.size());
    for (const Json& element : json) {
        choices.push_back(decodeChoice(readString(element)));
    }
    return choices;
}

Json toJson(const Decision& decision) {
    Json json = Json::object();
    json["offered"] = toJson(decision.offered);
    json["picked"] = decision.picked;
    json["heroLevel"] = decision.heroLevel;
    json["runTick"] = decision.runTick;
    json["automatic"] = decision.automatic;
    return json;
}

Decision readDecision(const Json& json) {
    Decision decision;
    decision.offered = readChoices(requiredMember(json, "offered"));
    decision.picked = readInt64(requiredMember(json, "picked"));
    decision.heroLevel = readInt64(requiredMember(json, "heroLevel"));
    decision.runTick = readInt64(requiredMember(json, "runTick"));
    decision.automatic = readBool(requiredMember(json, "automatic"));
    return decision;
}

}  // namespace kestrovan
