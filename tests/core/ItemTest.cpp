/*
 * Covers items, the three equipment slots that hold them, and the JSON form of both. An item's
 * type name and grimoire key are derived from its slot, type index and rarity, and equipment
 * accepts an item only under the item's own slot. That rule is enforced twice: set stops the
 * program, while reading a document throws JsonError. The JSON tests check exact round trips first
 * and then refusals.
 */
#include "base/JsonCodec.h"
#include "core/Equipment.h"
#include "core/Item.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

TEST(Item, TypeNamesByIndexFallBackToTheFirst) {
    EXPECT_EQ(Item::typeID(Slot::amulet, 5), "duck");
    EXPECT_EQ(Item::typeID(Slot::weapon, 6), "sword");
    // An index outside the six names, negative or too large, gives the first name of that slot, so
    // a type name can be had for any index.
    EXPECT_EQ(Item::typeID(Slot::weapon, -1), "sword");
    EXPECT_EQ(Item::typeID(Slot::armor, 99), "armor");
    EXPECT_EQ(Item::typeID(Slot::armor, 5), "hoodie");
    // The member form uses the item's own slot and type index; index 2 of the weapons is the axe.
    EXPECT_EQ((Item{1, Slot::weapon, 2, Rarity::rare, 3.0}.typeID()), "axe");

    const std::map<Slot, std::vector<std::string>> expected{
        {Slot::weapon, {"sword", "hammer", "axe", "dagger", "staff", "bow"}},
        {Slot::armor, {"armor", "robe", "leather", "chain", "cloak", "hoodie"}},
        {Slot::amulet, {"amulet", "ring", "talisman", "key", "medallion", "duck"}},
    };
    EXPECT_EQ(Item::typeIDs(), expected);
}

TEST(Item, GrimoireKeyIgnoresIdAndPower) {
    const Item staff{3, Slot::weapon, 4, Rarity::epic, 17.5};
    const Item another{9, Slot::weapon, 4, Rarity::epic, 2.0};
    EXPECT_EQ(staff.grimoireKey(), "weapon-4-epic");
    EXPECT_EQ(another.grimoireKey(), staff.grimoireKey());
    // The key takes the raw type index, without the fallback to the first name: -2 stays -2, and
    // its minus sign follows the separator.
    EXPECT_EQ((Item{1, Slot::amulet, -2, Rarity::legendary, 1}.grimoireKey()), "amulet--2-legendary");
    EXPECT_NE(staff, another);
}

TEST(Equipment, SlotsAndPower) {
    Equipment equipment;
    for (Slot slot : allCases<Slot>()) {
        // An empty slot has power 0, so powers can be asked for without testing whether the slot
        // is filled.
        EXPECT_EQ(equipment.power(slot), 0.0);
        EXPECT_FALSE(equipment[slot].has_value());
    }
    const Item armor{1, Slot::armor, 0, Rarity::common, 12};
    equipment.set(Slot::armor, armor);
    EXPECT_EQ(equipment.power(Slot::armor), 12.0);
    EXPECT_EQ(equipment.power(Slot::weapon), 0.0);
    EXPECT_EQ(equipment.power(Slot::amulet), 0.0);
    EXPECT_EQ(equipment.armor, armor);
    EXPECT_EQ(equipment[Slot::armor], armor);
    // Setting no value empties the slot again, and the equipment then equals a new one.
    equipment.set(Slot::armor, std::nullopt);
    EXPECT_EQ(equipment, Equipment{});
}

TEST(EquipmentDeathTest, StoringAnItemUnderAnotherSlotStops) {
    Equipment equipment;
    // A wrong slot ends the process, so googletest runs the statement in a child process and
    // searches its error output for the text. No exception is thrown that a caller could catch.
    EXPECT_DEATH(equipment.set(Slot::weapon, Item{1, Slot::amulet, 0, Rarity::common, 1}), "does not fit");
}

TEST(ItemJson, RoundTripsExactly) {
    // The sum 0.1 + 0.2 is not the double nearest to 0.3. All 17 digits are needed to read the
    // same value back.
    const Item item{42, Slot::amulet, 5, Rarity::legendary, 0.1 + 0.2};
    const Json json = item;
    EXPECT_EQ(json, Json::parse(
                        R"({"id":42,"slot":"amulet","typeIndex":5,"rarity":"legendary","power":0.30000000000000004})"));
    EXPECT_EQ(Json::parse(json.dump()).get<Item>(), item);

    Equipment equipment;
    equipment.amulet = item;
    // Only the filled slot appears; the empty ones are left out and not written as null.
    EXPECT_EQ(Json(equipment), Json::parse(R"({"amulet":)" + json.dump() + "}"));
    EXPECT_EQ(Json::parse(Json(equipment).dump()).get<Equipment>(), equipment);

    // The powers lie near the ends of the range of a double: 5e-324 is the smallest positive one,
    // and rounding it on the way would give 0.
    equipment.weapon = Item{1, Slot::weapon, 0, Rarity::common, 1e300};
    equipment.armor = Item{2, Slot::armor, 3, Rarity::epic, 5e-324};
    EXPECT_EQ(Json::parse(Json(equipment).dump()).get<Equipment>(), equipment);

    EXPECT_EQ(Json::parse("{}").get<Equipment>(), Equipment{});
    // A null slot reads as empty, and ring is ignored because it is no slot name, whatever its
    // value.
    EXPECT_EQ(Json::parse(R"({"weapon":null,"ring":5})").get<Equipment>(), Equipment{});
    // An integral float is accepted where an integer is expected.
    EXPECT_EQ(
        Json::parse(R"({"id":3.0,"slot":"armor","typeIndex":1,"rarity":"rare","power":2,"extra":true})").get<Item>(),
        (Item{3, Slot::armor, 1, Rarity::rare, 2.0}));
}

TEST(ItemJson, NonFiniteItemPowerIsNotWritten) {
    const Item item{1, Slot::weapon, 0, Rarity::common, std::numeric_limits<double>::quiet_NaN()};
    // The braces keep this an expression. Written as Json(item); the statement would declare a new
    // variable called item and convert nothing.
    EXPECT_THROW(Json{item}, JsonError);
    Equipment equipment;
    equipment.weapon = Item{1, Slot::weapon, 0, Rarity::common, std::numeric_limits<double>::infinity()};
    EXPECT_THROW(Json{equipment}, JsonError);
}

TEST(ItemJson, DamagedDocumentsAreRefused) {
    const std::string good = R"({"id":1,"slot":"weapon","typeIndex":2,"rarity":"epic","power":4.5})";
    // The sound text has to be readable first; otherwise the refusals below could come from a
    // fault they all share.
    ASSERT_NO_THROW(Json::parse(good).get<Item>());
    for (const char* text : {
             R"({"slot":"weapon","typeIndex":2,"rarity":"epic","power":4.5})",            // missing id
             R"({"id":null,"slot":"weapon","typeIndex":2,"rarity":"epic","power":4.5})",  // null id
             R"({"id":1.5,"slot":"weapon","typeIndex":2,"rarity":"epic","power":4.5})",   // fraction
             R"({"id":1e30,"slot":"weapon","typeIndex":2,"rarity":"epic","power":4.5})",  // out of range
             R"({"id":"1","slot":"weapon","typeIndex":2,"rarity":"epic","power":4.5})",   // wrong type
             R"({"id":1,"slot":"shield","typeIndex":2,"rarity":"epic","power":4.5})",     // unknown slot
             R"({"id":1,"slot":"weapon","typeIndex":2,"rarity":"Epic","power":4.5})",     // rarity in capitals
             R"({"id":1,"slot":"weapon","typeIndex":2,"rarity":"mythic","power":4.5})",   // unknown rarity
             R"({"id":1,"slot":"weapon","typeIndex":2,"rarity":"epic","power":"4.5"})",   // power as text
             R"({"id":1,"slot":"weapon","typeIndex":2,"rarity":"epic"})",                 // missing power
             R"([1,"weapon",2,"epic",4.5])",                                              // not an object
         }) {
        EXPECT_THROW(Json::parse(text).get<Item>(), JsonError) << text;
    }
    // The first two texts hold an item that is sound in itself but sits under the wrong slot: an
    // amulet as weapon and a weapon as armor. The others have a number in place of an item, an
    // incomplete item and a list in place of the object.
    for (const std::string& text : std::vector<std::string>{
             R"({"weapon":)" + std::string(R"({"id":1,"slot":"amulet","typeIndex":2,"rarity":"epic","power":4.5})") +
                 "}",
             R"({"armor":)" + good + "}",
             std::string(R"({"amulet":7})"),
             std::string(R"({"weapon":{"id":1}})"),
             std::string("[]"),
         }) {
        EXPECT_THROW(Json::parse(text).get<Equipment>(), JsonError) << text;
    }
}

}  // namespace
}  // namespace kestrovan
