/*
 * Converts answered level-up offers and lists of choices to JSON and back. Each choice travels as
 * its stored string, so a list with an unknown name fails to read with the JsonError from
 * decodeChoice.
 */
#include "core/Decision.h"

#include "base/JsonCodec.h"

namespace kestrovan {

Json toJson(const std::vector<Choice>& choices) {
    return writeArray(choices, encodeChoice);
}

std::vector<Choice> readChoices(const Json& json) {
    return readArray<Choice>(json, "offer options",
                             [](const Json& element) { return decodeChoice(readString(element)); });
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
    // The record stays local until every member has been read, so a read that throws leaves no
    // half-filled decision with the caller.
    Decision decision;
    decision.offered = readChoices(requiredMember(json, "offered"));
    decision.picked = readInt64(requiredMember(json, "picked"));
    decision.heroLevel = readInt64(requiredMember(json, "heroLevel"));
    decision.runTick = readInt64(requiredMember(json, "runTick"));
    decision.automatic = readBool(requiredMember(json, "automatic"));
    return decision;
}

}  // namespace kestrovan
