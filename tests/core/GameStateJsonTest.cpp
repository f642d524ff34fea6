/*
 * Checks the JSON form of a whole game state: what is written, what is read back and which
 * documents are refused. A state goes through toJson, is printed and parsed as text, and comes
 * back through readGameState, with equality as the judge. The state from richState serves as the
 * full document whose member counts are pinned, as the base that unknown members and duplicates
 * must leave unchanged, and as the sound copy that damage cases and non-finite numbers spoil in
 * one place. The last test uses no JSON and checks how landOf picks a land from a state.
 */
#include "base/JsonCodec.h"
#include "core/GameState.h"
#include "core/Rules.h"

#include "StateFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace kestrovan {
namespace {

// Writes to text and reads back, as the save file does.
GameState throughText(const GameState& state) {
    // Going through dump and parse matters: comparing the Json value alone would skip the printing
    // of numbers, where digits of a double can be lost.
    return readGameState(Json::parse(toJson(state).dump(2)));
}

TEST(GameStateJson, FreshGamesRoundTripForEveryClassAndSeed) {
    for (HeroClass heroClass : allCases<HeroClass>()) {
        // The seeds include both ends of the 32-bit range. With 0x9E3779B9 the offer generator
        // starts at state 0, because that state is the seed XOR the same constant, so a zero state
        // has to survive the trip too.
        for (std::uint32_t seed : {0u, 1u, 0x9E3779B9u, 4294967295u}) {
            const GameState fresh(heroClass, seed);
            EXPECT_EQ(throughText(fresh), fresh) << rawValue(heroClass) << " " << seed;
        }
    }
}

TEST(GameStateJson, EveryFieldRoundTripsExactly) {
    const GameState rich = fixtures::richState();
    const GameState read = throughText(rich);
    EXPECT_EQ(read, rich);
    // The number that is most easily mangled by a printer that is not shortest-exact.
    EXPECT_EQ(read.run.xp, 0.1 + 0.2);
    EXPECT_EQ(read.run.gold, 1e-300);

    const Json json = toJson(rich);
    // The counts are exact, so a member added to the format fails here until the number is raised.
    // A fresh state has 21 members, because spiritsAwakened is then absent.
    EXPECT_EQ(json.size(), 22u);
    EXPECT_EQ(json["run"].size(), 45u);
    EXPECT_EQ(json["run"]["monsters"][0].size(), 16u);  // a wave monster has no "bossKind"
    EXPECT_EQ(json["run"]["monsters"][1]["bossKind"], "lichQueen");
    // The boss entry leaves kind out altogether instead of writing it as null.
    EXPECT_FALSE(json["run"]["monsters"][1].contains("kind"));
    EXPECT_EQ(json["run"]["shieldSource"], "evolution.kernelPanic");
    // Offer options join their two parts with a colon, while impact sources such as
    // evolution.kernelPanic use a dot.
    EXPECT_EQ(json["run"]["currentOffer"], Json::parse(R"(["upgrade:evasion", "evolution:raceCondition"])"));
    EXPECT_EQ(json["run"]["killsByKind"], Json::parse(R"({"cultist": 1, "rat": 10})"));
    EXPECT_EQ(json["run"]["damageBySource"],
              Json::parse(R"({"basicAttack": 1e12, "class.rogue": 10, "rune.might": 2.5})"));
    EXPECT_EQ(json["rng"], Json::parse(R"({"state": 4294967295})"));
}

TEST(GameStateJson, FreshStateLeavesOptionalMembersOut) {
    const Json json = toJson(GameState(HeroClass::bard, 7));
    EXPECT_EQ(json.size(), 21u);
    EXPECT_FALSE(json.contains("spiritsAwakened"));
    // The 17 members left out are the optionals of RunState that a new run leaves unset, so 28
    // remain. Empty lists and maps are still written, as the next lines check.
    EXPECT_EQ(json["run"].size(), 45u - 17u);
    EXPECT_EQ(json["grimoire"], Json::array());
    EXPECT_EQ(json["run"]["upgradeLevels"], Json::object());
    EXPECT_EQ(json["runeLevels"], Json::object());
    EXPECT_EQ(json["run"]["equipment"], Json::object());
    EXPECT_EQ(json["preferences"], Json::parse(R"({"autoChoose": false, "autoChooseProfile": "classFirst",
        "autoEquip": false, "autoFightBoss": false, "autoForge": true, "autoRebirth": false})"));
    EXPECT_EQ(json["offerRng"], Json::parse(R"({"state": 2654435774})"));  // 7 XOR 0x9E3779B9
}

TEST(GameStateJson, MissingOrNullOptionalReadsAsAbsentAndZeroStaysZero) {
    Json json = toJson(GameState(HeroClass::warrior, 1));
    EXPECT_FALSE(readGameState(json).run.deaths.has_value());
    // Null is assigned here, not erased, so the member is present in the document and still reads
    // as no value.
    json["run"]["deaths"] = nullptr;
    EXPECT_FALSE(readGameState(json).run.deaths.has_value());
    // Zero must not be folded into absence: a state with zero deaths differs from a fresh one,
    // whose deaths holds no value.
    json["run"]["deaths"] = 0;
    const GameState withZero = readGameState(json);
    EXPECT_EQ(withZero.run.deaths, std::optional<std::int64_t>(0));
    EXPECT_NE(withZero, GameState(HeroClass::warrior, 1));
}

TEST(GameStateJson, LenientWhereTheFormAllows) {
    Json json = toJson(fixtures::richState());
    // Unknown members are ignored in every object.
    json["future"] = 1;
    json["run"]["future"] = "x";
    json["run"]["monsters"][0]["future"] = true;
    json["preferences"]["future"] = nullptr;
    json["run"]["bossFight"]["future"] = 1;
    json["history"][0]["future"] = 1;
    // A set's duplicates collapse; an integral float is an integer.
    json["grimoire"].push_back("boss-20");
    json["spiritsAwakened"].push_back("emberwisp");
    json["run"]["level"] = 12.0;
    // Equality can hold only because richState already has boss-20, emberwisp and level 12;
    // changing those in the fixture breaks this test.
    EXPECT_EQ(readGameState(json), fixtures::richState());
}

// One way to spoil a sound document: the JSON pointer says where, and the replacement is written
// there. The text in what is printed when the case fails.
struct Damage {
    const char* what;
    const char* pointer;
    Json replacement;  // a discarded value removes the member
};

// A discarded value can mark removal because no JSON text contains one. Null could not, since
// writing null over a required member is a case of its own.
Json removed() {
    return Json(Json::value_t::discarded);
}

// Each row breaks the document in one place, so a refusal can be put down to that row. The range
// cases sit at the edge: 9223372036854775808 is one more than the largest signed 64-bit integer,
// and 4294967296 is one more than the largest 32-bit state. 1e19 is a whole number, but it too is
// beyond 64 signed bits.
TEST(GameStateJson, DamagedDocumentsAreRefused) {
    const Json good = toJson(fixtures::richState());
    const Damage damages[] = {
        {"missing history", "/history", removed()},
        {"missing run", "/run", removed()},
        {"null required", "/run/level", nullptr},
        {"missing monster field", "/run/monsters/0/maxHealth", removed()},
        {"missing boss loss flag", "/run/lastBossLoss/escaped", removed()},
        {"missing boss fight field", "/run/bossFight/waveStartPending", removed()},
        {"missing record field", "/history/0/runes", removed()},
        {"missing decision field", "/run/decisions/0/automatic", removed()},
        {"missing preference", "/preferences/autoRebirth", removed()},
        {"missing item field", "/run/backpack/1/power", removed()},
        {"text for a number", "/totalKills", "9000"},
        {"number for a boolean", "/legendaryFound", 1},
        {"object for a list", "/run/backpack", Json::object()},
        {"text for a set", "/grimoire", "class-rogue"},
        {"number in a set of texts", "/grimoire/0", 3},
        {"object for a run", "/run", Json::array()},
        {"text for a float", "/run/xp", "0.3"},
        {"number for an optional flag", "/run/heroFrozen", 1},
        {"text for a list of spirits", "/run/activeSpirits", "knotling"},
        {"list for a boss fight", "/run/bossFight", Json::array()},
        {"fraction in an integer", "/run/level", 12.5},
        {"fraction in a record", "/history/0/ticks", 1.5},
        {"fraction in an optional integer", "/run/monsters/0/castSeconds", 0.5},
        {"fraction in a map value", "/runeLevels/might", 2.25},
        {"integer above range", "/totalTicks", Json(std::uint64_t{9223372036854775808u})},
        {"float beyond range", "/run/kills", 1e19},
        {"random state above 32 bits", "/rng/state", Json(std::int64_t{4294967296})},
        {"negative random state", "/offerRng/state", -1},
        {"unknown class", "/run/heroClass", "paladin"},
        {"achievement in other capitals", "/achievements/0", "HelloWorld"},
        {"unknown monster kind", "/run/monsters/0/kind", "dragon"},
        {"unknown boss kind", "/run/monsters/1/bossKind", "dragon"},
        {"unknown profile", "/preferences/autoChooseProfile", "Attack"},
        {"unknown rarity", "/run/equipment/weapon/rarity", "Epic"},
        {"unknown evolution", "/run/evolutions/0", "zeroday"},
        {"unknown record class", "/history/0/heroClass", ""},
        {"unknown rune key", "/runeLevels/speed", 1},
        {"unknown upgrade key", "/run/upgradeLevels/unknown", 1},
        {"unknown monster key", "/run/killsByKind/dragon", 1},
        {"unknown spirit key", "/run/spiritTicks/ghost", 1},
        {"unknown record kind key", "/history/0/killsByKind/dragon", 1},
        {"unknown impact key", "/run/damageBySource/upgrade.unknown", 1},
        {"unknown record impact key", "/history/0/supportBySource/class.", 1},
        {"unknown shield source", "/run/shieldSource", "rune.power"},
        {"unknown poison source", "/run/monsters/0/poisonSource", "Class.mage"},
        {"unknown offer option", "/run/currentOffer/0", "skill:cleave"},
        {"unknown decision option", "/history/0/decisions/0/offered/0", "upgrade:"},
        {"item under another slot", "/run/equipment/weapon/slot", "armor"},
    };
    for (const Damage& damage : damages) {
        Json json = good;
        const Json::json_pointer pointer(damage.pointer);
        if (damage.replacement.is_discarded()) {
            // Erasing a key that is not there does nothing, so the pointer is checked first.
            // ASSERT_TRUE ends the whole test, and the rows after a bad pointer are then not
            // tried.
            ASSERT_TRUE(json.contains(pointer)) << damage.what;
            // Erasing works on the parent: /run/backpack/1/power splits into the object at
            // /run/backpack/1 and the key power. The last part must therefore be a member name,
            // not a position in a list.
            json.at(pointer.parent_pointer()).erase(pointer.back());
        } else {
            // Indexing by pointer overwrites a member or creates it, which is how unknown keys
            // such as /run/killsByKind/dragon get in.
            json[pointer] = damage.replacement;
        }
        EXPECT_THROW(readGameState(json), JsonError) << damage.what;
    }
    EXPECT_THROW(readGameState(Json::array()), JsonError);
    EXPECT_THROW(readGameState(Json()), JsonError);
}

// JSON has no form for NaN or infinity, and the library prints them as null, so the number would
// be lost without notice. That is why toJson itself must throw, before there is any text.
TEST(GameStateJson, NonFiniteNumbersAreNeverWritten) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The spoilers reach into containers and optionals, so richState must keep at least one
    // monster, backpack item and history record, an equipped weapon and a last boss loss.
    const std::function<void(GameState&)> spoilers[] = {
        [&](GameState& s) { s.legendaryPity = nan; },
        [&](GameState& s) { s.run.xp = infinity; },
        [&](GameState& s) { s.run.goldSpent = -infinity; },
        [&](GameState& s) { s.run.monsters[0].poisonPerSecond = nan; },
        [&](GameState& s) { s.run.backpack[0].power = infinity; },
        [&](GameState& s) { s.run.equipment.weapon->power = nan; },
        [&](GameState& s) { s.run.lastBossLoss->healthLeft = nan; },
        [&](GameState& s) { s.run.supportBySource[ImpactSource::basicAttack()] = nan; },
        [&](GameState& s) { s.history[0].goldSpent = infinity; },
        [&](GameState& s) { s.history[0].damageBySource[ImpactSource::runePower()] = infinity; },
    };
    for (std::size_t i = 0; i < std::size(spoilers); ++i) {
        // The state is built anew for each spoiler; otherwise the bad number from an earlier case
        // would make the later ones throw.
        GameState state = fixtures::richState();
        spoilers[i](state);
        EXPECT_THROW(toJson(state), JsonError) << "case " << i;
    }
}

TEST(GameStateJson, LandFollowsTheHighestStage) {
    GameState state(HeroClass::mage, 3);
    Rules rules;
    EXPECT_EQ(landOf(state, rules), Land::ruins);
    // The land depends on run.maxStage and not on run.stage: back at stage 1, a maxStage of 21
    // still gives the second land. This result also rests on the default bossEvery in Rules.
    state.run.maxStage = 21;
    state.run.stage = 1;
    EXPECT_EQ(landOf(state, rules), Land::forest);
    state.run.maxStage = 101;
    EXPECT_EQ(landOf(state, rules), Land::ruins);
    // With bossEvery at 0 a chapter counts as one stage long, so stage 3 gives chapter (3 - 1) / 1
    // = 2, the third land.
    rules.bossEvery = 0;
    state.run.maxStage = 3;
    EXPECT_EQ(landOf(state, rules), Land::mountain);
}

}  // namespace
}  // namespace kestrovan
