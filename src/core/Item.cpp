#include "core/Item.h"

#include <fmt/format.h>

namespace kestrovan {

const std::map<Slot, std::vector<std::string>>& Item::typeIDs() {
    static const std::map<Slot, std::vector<std::string>> table{
        {Slot::weapon, {"sword", "hammer", "axe", "dagger", "staff", "bow"}},
        {Slot::armor, {"armor", "robe", "leather", "chain", "cloak", "hoodie"}},
        {Slot::amulet, {"amulet", "ring", "talisman", "key", "medallion", "duck"}},
    };
    return table;
}

std::string Item::typeID(Slot slot, std::int64_t typeIndex) {
    const std::vector<std::string>& names = typeIDs().at(slot);
    if (typeIndex >= 0 && static_cast<std::uint64_t>(typeIndex) < names.size()) {
        return names[static_cast<std::size_t>(typeIndex)];
    }
    return names.front();
}

std::string Item::typeID() const { return typeID(slot, typeIndex); }

std::string Item::grimoireKey() const {
    return fmt::format("{}-{}-{}", rawValue(slot), typeIndex, rawValue(rarity));
}

void to_json(Json& json, const Item& item) {
    json = Json::object();
    json["id"] = item.id;
    json["slot"] = item.slot;
    json["typeIndex"] = item.typeIndex;
    json["rarity"] = item.rarity;
    json["power"] = writeDouble(item.power);
}

void from_json(const Json& json, Item& item) {
    item.id = readInt64(requiredMember(json, "id"));
    item.slot = readEnum<Slot>(requiredMember(json, "slot"));
    item.typeIndex = readInt64(requiredMember(json, "typeIndex"));
    item.rarity = readEnum<Rarity>(requiredMember(json, "rarity"));
    item.power = readDouble(requiredMember(json, "power"));
}

}  // namespace kestrovan
