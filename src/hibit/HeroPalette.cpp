/*
 * Holds the fixed catalogue of hero colours and answers questions about it: which colours exist,
 * which are open, and which ones a class starts with. The catalogue is built on the first call of
 * all() and the id index on the first lookup by id; both then live unchanged until the program
 * ends, so pointers and references handed out stay valid. Unlock conditions are worked out from
 * the game state passed in, and no result is kept. A wrong ramp name or a repeated id stops the
 * program through fatal as soon as the table or the index is built.
 */
#include "hibit/HeroPalette.h"

#include "base/Fatal.h"
#include "hibit/Ramps.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kestrovan {

namespace {

// Fetches a ramp by its key in the shared table. The reference points into that table, and each
// catalogue entry copies the ramp from it.
const Ramp& named(const std::string& name) {
    const auto& ramps = Ramps::named();
    const auto found = ramps.find(name);
    if (found == ramps.end()) {
        fatal("hero palette names the unknown ramp " + name);
    }
    return found->second;
}

// An empty last field leaves the unlock absent, which makes the colour open from the start. The
// order of the entries is the order colors() returns, so a new colour belongs inside the group of
// its set.
std::vector<HeroColor> buildCatalogue() {
    using enum ColorSet;
    using U = ColorUnlock;
    return {
        {"crimson", cloth, named("R"), {}},
        {"rose", cloth, named("O"), {}},
        {"cyan", cloth, named("C"), {}},
        {"indigo", cloth, named("N"), {}},
        {"ivory", cloth, named("W"), {}},
        {"violet", cloth, named("V"), {}},
        {"moss", cloth, Ramp{"#eaffc8", "#b6e07a", "#7fb64a", "#55873a", "#35582c", "#1c321c"}, {}},
        {"slate", cloth, named("B"), {}},
        {"neon-cyan", cloth, Ramp{"#f0ffff", "#6cffe6", "#00f5e4", "#00c4c8", "#007e96", "#063e5c"},
         U::bossesDefeated(1)},
        {"neon-pink", cloth, Ramp{"#fff0fa", "#ffa8e0", "#ff4fc0", "#e01a9a", "#9a0e6e", "#52063c"}, U::rebirths(1)},
        {"boss-crimson", cloth, named("RH"), U::bossesDefeated(5)},
        {"void", cloth, Ramp{"#ecdcff", "#a47cff", "#6a3ae8", "#3e1aa8", "#200c62", "#0c0430"}, U::allAchievements()},
        {"gold", metal, named("Y"), {}},
        {"steel", metal, named("G"), {}},
        {"bronze", metal, Ramp{"#ffeec0", "#e8c07a", "#c08f4a", "#8f6233", "#5e3f24", "#33210f"}, {}},
        {"silver", metal, Ramp{"#ffffff", "#eef0f4", "#c8ccd6", "#9298a8", "#5f6476", "#33364a"}, {}},
        {"copper", metal, Ramp{"#ffe2cc", "#f5a77a", "#d8714a", "#a54a33", "#6c2d24", "#3a1614"}, {}},
        {"onyx", metal, Ramp{"#c4c0d8", "#7c7898", "#545070", "#38354e", "#232036", "#120f1e"}, {}},
        {"legendary-gold", metal, Ramp{"#ffffff", "#fff4a8", "#ffd84d", "#f0a81a", "#a86a0e", "#5a3609"},
         U::legendaryFound()},
        {"brown", hair, named("D"), {}},
        {"black", hair, Ramp{"#a69cb4", "#5c5470", "#3e3850", "#2a2538", "#1a1626", "#0c0a14"}, {}},
        {"auburn", hair, Ramp{"#f2a88a", "#c86a4e", "#9a4232", "#702a24", "#4a1a18", "#28100e"}, {}},
        {"blonde", hair, Ramp{"#fffbe0", "#ffe8a0", "#f0c86a", "#c89a44", "#8a6430", "#4a3418"}, {}},
        {"white", hair, Ramp{"#ffffff", "#f4f4fa", "#d8dae8", "#a8abc2", "#70738e", "#3a3c52"}, {}},
        {"ash", hair, Ramp{"#eeeae2", "#bdb6aa", "#928a7e", "#6a635a", "#45403a", "#25221e"}, {}},
        {"ginger", hair, Ramp{"#ffd8a8", "#ffa860", "#ee7a30", "#c05420", "#7e3418", "#42190c"}, {}},
        {"blue-black", hair, Ramp{"#a8bcec", "#5e6ea8", "#3a4478", "#262c56", "#181b3a", "#0a0c20"}, {}},
        {"starlight", hair, Ramp{"#ffffff", "#eef6ff", "#c8dcff", "#94b0f0", "#5e70c0", "#303674"}, U::rebirths(3)},
        {"pale", skin, Ramp{"#fffaf4", "#ffe6d6", "#f6c6aa", "#d6987e", "#9c6458", "#563036"}, {}},
        {"peach", skin, named("S"), {}},
        {"tan", skin, Ramp{"#ffe6c8", "#f2c08e", "#d8945e", "#a8683e", "#704430", "#3e2220"}, {}},
        {"olive", skin, Ramp{"#f6ecc8", "#dcc08c", "#bc9862", "#8e6c44", "#5e4432", "#32221c"}, {}},
        {"amber", skin, Ramp{"#ffdcb0", "#e8a870", "#c47e48", "#965832", "#643826", "#361c16"}, {}},
        {"sienna", skin, Ramp{"#eec098", "#b9805a", "#8e5a3c", "#683e2a", "#45281e", "#261412"}, {}},
        {"umber", skin, Ramp{"#dca888", "#9a6448", "#744430", "#542e22", "#381e18", "#1e0e0c"}, {}},
        {"ebony", skin, Ramp{"#c49484", "#7a4c3c", "#58342a", "#3e221c", "#281614", "#140a0a"}, {}},
    };
}

using ColorIndex = std::unordered_map<std::string_view, const HeroColor*>;

// The keys are views of the ids inside the catalogue and the values point at its elements. Both
// rely on the catalogue vector being static and const: copying it to a temporary or letting it
// grow would leave them dangling.
const ColorIndex& byID() {
    static const ColorIndex index = [] {
        ColorIndex built;
        for (const HeroColor& color : HeroPalette::all()) {
            // emplace keeps the first entry and reports false for a repeated id, so a duplicate is
            // caught here instead of hiding one of the two colours.
            if (!built.emplace(color.id, &color).second) {
                fatal("hero colour " + color.id + " listed twice");
            }
        }
        return built;
    }();
    return index;
}

}  // namespace

// Casts every number below caseCount to the enum, which needs the enumerators to run from 0
// without gaps. A newly added achievement joins the set by itself.
const std::set<AchievementID>& ColorUnlock::voidAchievements() {
    static const std::set<AchievementID> every = [] {
        std::set<AchievementID> ids;
        for (std::size_t i = 0; i < caseCount<AchievementID>(); ++i) {
            ids.insert(static_cast<AchievementID>(i));
        }
        return ids;
    }();
    return every;
}

// Counts are compared with at least, so bossesDefeated(5) is unmet at 4 and met at 5 and beyond.
bool ColorUnlock::isMet(const GameState& state) const {
    switch (kind) {
        case Kind::bossesDefeated:
            return state.bossesDefeatedTotal >= count;
        case Kind::rebirths:
            return state.rebirths >= count;
        case Kind::legendaryFound:
            return state.legendaryFound;
        case Kind::allAchievements:
            // Looks for each required achievement in the player's list, so the order of that list
            // and repeats in it make no difference.
            return std::ranges::all_of(voidAchievements(), [&](AchievementID id) {
                return std::ranges::find(state.achievements, id) != state.achievements.end();
            });
    }
    // Reached only when kind holds a value outside the enumerators; the colour then stays locked.
    return false;
}

bool HeroColor::isUnlocked(const GameState* state) const {
    if (!unlock) {
        return true;
    }
    // The null test must come first, since the state is dereferenced right after it.
    return state != nullptr && unlock->isMet(*state);
}

const std::vector<HeroColor>& HeroPalette::all() {
    static const std::vector<HeroColor> catalogue = buildCatalogue();
    return catalogue;
}

// Matches the exact spelling, case included. The pointer refers to the catalogue entry itself, so
// the caller must not delete it.
const HeroColor* HeroPalette::color(std::string_view id) {
    const ColorIndex& index = byID();
    const auto found = index.find(id);
    return found == index.end() ? nullptr : found->second;
}

// Returns copies, which the caller may reorder or change without touching the catalogue.
std::vector<HeroColor> HeroPalette::colors(ColorSet set) {
    std::vector<HeroColor> result;
    for (const HeroColor& color : all()) {
        if (color.set == set) {
            result.push_back(color);
        }
    }
    return result;
}

// The region ids differ by class, and the same id can call for different sets: the mage's hat
// defaults to the cloth colour cyan, the bard's to the metal colour gold. Each colour named here
// is a catalogue id without an unlock condition, so a default is available even before a game
// exists.
std::map<std::string, std::string> HeroPalette::defaults(HeroClass heroClass) {
    switch (heroClass) {
        case HeroClass::warrior:
            return {{"cloth", "crimson"}, {"armor", "steel"}, {"trim", "gold"}, {"skin", "peach"}};
        case HeroClass::mage:
            return {{"robe", "indigo"}, {"hat", "cyan"}, {"trim", "gold"}, {"hair", "brown"}, {"skin", "peach"}};
        case HeroClass::cleric:
            return {{"robe", "ivory"}, {"trim", "gold"}, {"skin", "peach"}};
        case HeroClass::rogue:
            return {{"cloak", "violet"}, {"tunic", "slate"}, {"trim", "gold"}, {"skin", "peach"}};
        case HeroClass::bard:
            return {{"outfit", "rose"}, {"hat", "gold"}, {"trim", "gold"}, {"hair", "brown"}, {"skin", "peach"}};
    }
    return {};
}

}  // namespace kestrovan
