/*
 * Maps each slot to one member of the gear struct and builds access, power lookup and JSON
 * conversion on that mapping. Reads and writes go through the same member pointer, so they cannot
 * disagree about where a slot lives. A misplaced item stops the program in `set`, but raises a
 * JsonError when it comes from JSON.
 */
#include "core/Equipment.h"

#include "base/Fatal.h"
#include "base/JsonCodec.h"

#include <utility>

namespace kestrovan {

namespace {

constexpr std::optional<Item> Equipment::*slotMember(Slot slot) {
    switch (slot) {
        case Slot::weapon:
            return &Equipment::weapon;
        case Slot::armor:
            return &Equipment::armor;
        case Slot::amulet:
            return &Equipment::amulet;
    }
    // Reached only by a value that matches no case; without it such a value would run off the end
    // of the function.
    return &Equipment::weapon;
}

}  // namespace

const std::optional<Item>& Equipment::operator[](Slot slot) const {
    return this->*slotMember(slot);
}

void Equipment::set(Slot slot, std::optional<Item> item) {
    // An empty optional skips this check, which is how a slot is cleared.
    if (item && item->slot != slot) {
        fatal("Equipment: an item was stored under a slot it does not fit");
    }
    this->*slotMember(slot) = std::move(item);
}

double Equipment::power(Slot slot) const {
    const std::optional<Item>& item = (*this)[slot];
    return item ? item->power : 0.0;
}

void to_json(Json& json, const Equipment& equipment) {
    Json object = Json::object();
    for (Slot slot : allCases<Slot>()) {
        if (const auto& item = equipment[slot]) object[std::string(rawValue(slot))] = *item;
    }
    json = std::move(object);
}

void from_json(const Json& json, Equipment& equipment) {
    if (!json.is_object()) throw JsonError("equipment must be an object");
    // Filled apart from `equipment`, so a throw on a later slot leaves the caller's gear as it
    // was.
    Equipment result;
    for (Slot slot : allCases<Slot>()) {
        const std::string key(rawValue(slot));
        if (const Json* member = optionalMember(json, key)) {
            Item item = member->get<Item>();
            // Must come before `set`, which would end the program over bad data instead of letting
            // the caller handle the error.
            if (item.slot != slot) {
                throw JsonError("equipment: a " + std::string(rawValue(item.slot)) + " item is stored under " + key);
            }
            result.set(slot, std::move(item));
        }
    }
    equipment = std::move(result);
}

}  // namespace kestrovan
