/*
 * Names items and moves them to and from JSON. An item stores only its slot and a type index; the
 * readable name is looked up in the typeIDs() table when asked for.
 */
#include "core/Item.h"

#include "base/JsonCodec.h"

#include <fmt/format.h>

#include <utility>

namespace kestrovan {

const std::map<Slot, std::vector<std::string>>& Item::typeIDs() {
    // List position is the stored typeIndex, so inserting a name in the middle would rename
    // existing items.
    static const std::map<Slot, std::vector<std::string>> table{
        {Slot::weapon, {"sword", "hammer", "axe", "dagger", "staff", "bow"}},
        {Slot::armor, {"armor", "robe", "leather", "chain", "cloak", "hoodie"}},
        {Slot::amulet, {"amulet", "ring", "talisman", "key", "medallion", "duck"}},
    };
    return table;
}

std::string Item::typeID(Slot slot, std::int64_t typeIndex) {
    const std::vector<std::string>& names = typeIDs().at(slot);
    // The sign is tested before the unsigned cast. Weapon 2 is "axe"; weapon 9 or -1 falls back to
    // "sword".
    if (typeIndex >= 0 && static_cast<std::uint64_t>(typeIndex) < names.size()) {
        return names[static_cast<std::size_t>(typeIndex)];
    }
    return names.front();
}

std::string Item::typeID() const {
    return typeID(slot, typeIndex);
}

std::string Item::grimoireKey() const {
    // Uses the index as stored, without the fallback of typeID().
    return fmt::format("{}-{}-{}", rawValue(slot), typeIndex, rawValue(rarity));
}

void to_json(Json& json, const Item& item) {
    // Built aside and moved in at the end: a throw while `json` is being constructed would
    // otherwise leak what was already stored in it.
    Json object = Json::object();
    object["id"] = item.id;
    object["slot"] = item.slot;
    object["typeIndex"] = item.typeIndex;
    object["rarity"] = item.rarity;
    object["power"] = writeDouble(item.power);
    json = std::move(object);
}

// Fields are assigned one at a time, so a throw partway leaves the earlier ones changed.
void from_json(const Json& json, Item& item) {
    item.id = readInt64(requiredMember(json, "id"));
    item.slot = readEnum<Slot>(requiredMember(json, "slot"));
    item.typeIndex = readInt64(requiredMember(json, "typeIndex"));
    item.rarity = readEnum<Rarity>(requiredMember(json, "rarity"));
    item.power = readDouble(requiredMember(json, "power"));
}

}  // namespace kestrovan
