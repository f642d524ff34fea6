/*
 * Pins how a hero gets its colours. Each class has a list of regions, and each region names an art
 * letter and a colour set. A look maps region ids to colour ids. Resolving it checks the choices
 * against the catalogue and the game's progress and falls back to the class defaults, and the
 * remap then pairs each region's letter with the ramp to draw. The later tests build on the
 * earlier ones: the default remap can only leave the art unchanged if the defaults and region
 * letters are right.
 */
#include "hibit/ColorRegion.h"
#include "hibit/HeroLook.h"
#include "hibit/HeroPalette.h"
#include "hibit/HiBitBaker.h"
#include "hibit/Ramps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Listed by hand, so the tests that loop over it cover a new class only once it is added here.
constexpr std::array<HeroClass, 5> classes{HeroClass::warrior, HeroClass::mage, HeroClass::cleric, HeroClass::rogue,
                                           HeroClass::bard};

// Keeps the order of the input, so the matchers below also check the order in which colours are
// offered.
std::vector<std::string> ids(const std::vector<HeroColor>& colors) {
    std::vector<std::string> out;
    for (const HeroColor& color : colors) {
        out.push_back(color.id);
    }
    return out;
}

// The result refers into what Regions::of returns, so that list has to outlive this call. An id
// the class lacks throws, which fails the test at once.
const ColorRegion& region(HeroClass heroClass, const std::string& id) {
    for (const ColorRegion& r : Regions::of(heroClass)) {
        if (r.id == id) {
            return r;
        }
    }
    throw std::out_of_range(id);
}

TEST(Regions, EveryClassHasItsRegions) {
    const std::map<HeroClass, std::string> expected = {
        {HeroClass::warrior, "cloth R cloth, armor G metal, trim Y metal, skin S skin"},
        {HeroClass::mage, "robe N cloth, hat C cloth, trim Y metal, hair U hair, skin S skin"},
        {HeroClass::cleric, "robe W cloth, trim Y metal, skin S skin"},
        {HeroClass::rogue, "cloak V cloth, tunic B cloth, trim Y metal, skin S skin"},
        {HeroClass::bard, "outfit O cloth, hat T cloth, trim Y metal, hair U hair, skin S skin"},
    };
    for (const auto& [heroClass, rows] : expected) {
        // Each region is written as id, letter and set, joined by commas, so one string comparison
        // covers the fields and the order of the regions. The warrior's list starts with "cloth R
        // cloth".
        std::string written;
        for (const ColorRegion& r : Regions::of(heroClass)) {
            written += (written.empty() ? "" : ", ") + r.id + " " + r.letter + " " + std::string(rawValue(r.set));
            // The letter has to be a material, because the baker ignores remap entries for other
            // characters.
            EXPECT_TRUE(Ramps::materials().contains(r.letter)) << r.letter;
        }
        EXPECT_EQ(written, rows) << rawValue(heroClass);
    }
    EXPECT_EQ(colorSetFromRaw("cloth"), ColorSet::cloth);
    EXPECT_EQ(colorSetFromRaw("skin"), ColorSet::skin);
    // Names match exactly: a capital letter or an empty name gives no set, not a default one.
    EXPECT_EQ(colorSetFromRaw("Cloth"), std::nullopt);
    EXPECT_EQ(colorSetFromRaw(""), std::nullopt);
}

TEST(HeroPalette, CatalogueBySet) {
    EXPECT_EQ(HeroPalette::all().size(), 36u);
    const std::vector<std::string> all = ids(HeroPalette::all());
    // The set drops repeats, so a size that is still 36 proves the ids unique. The four sets below
    // hold 12, 7, 9 and 8 colours, which adds up to the same 36.
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 36u);
    EXPECT_EQ(HeroPalette::colors(ColorSet::cloth).size(), 12u);
    EXPECT_THAT(ids(HeroPalette::colors(ColorSet::metal)),
                ElementsAre("gold", "steel", "bronze", "silver", "copper", "onyx", "legendary-gold"));
    EXPECT_EQ(HeroPalette::colors(ColorSet::hair).size(), 9u);
    EXPECT_EQ(HeroPalette::colors(ColorSet::skin).size(), 8u);

    const HeroColor* voidColor = HeroPalette::color("void");
    // Stops the test here on null, since the next lines dereference the pointer.
    ASSERT_NE(voidColor, nullptr);
    EXPECT_EQ(voidColor->set, ColorSet::cloth);
    EXPECT_EQ(voidColor->unlock, ColorUnlock::allAchievements());
    EXPECT_EQ(voidColor->ramp[2], RGBA::hex("#6a3ae8"));
    // Lookup is case-sensitive and answers an unknown id with null, so callers have to check
    // before they use the colour.
    EXPECT_EQ(HeroPalette::color("Void"), nullptr);
    EXPECT_EQ(HeroPalette::color(""), nullptr);
    EXPECT_EQ(HeroPalette::color("boss-crimson")->ramp, Ramps::named().at("RH"));
    EXPECT_EQ(HeroPalette::color("ebony")->ramp[5], RGBA::hex("#140a0a"));
}

TEST(HeroPalette, DefaultsAreOpenColoursOfTheRegionsSet) {
    for (const HeroClass heroClass : classes) {
        const auto defaults = HeroPalette::defaults(heroClass);
        EXPECT_EQ(defaults.size(), Regions::of(heroClass).size());
        for (const ColorRegion& r : Regions::of(heroClass)) {
            const HeroColor* color = HeroPalette::color(defaults.at(r.id));
            ASSERT_NE(color, nullptr) << r.id;
            // With no game only colours without a condition are open. A default has to be one of
            // them, as it is what a refused choice falls back to.
            EXPECT_TRUE(color->isUnlocked(nullptr));
            // The right side is false just for the bard's hat, so there the two sets must differ:
            // the hat is a cloth region, but its default is the metal colour gold. In every other
            // region they must match.
            EXPECT_EQ(color->set == r.set, heroClass != HeroClass::bard || r.id != "hat") << r.id;
        }
    }
    EXPECT_EQ(HeroPalette::defaults(HeroClass::bard).at("hat"), "gold");
}

TEST(HeroPalette, RareColoursOpenWithProgress) {
    GameState state(HeroClass::warrior, 1);
    // Captures the state by reference, so each call sees the changes made by the steps so far.
    const auto unlocked = [&](const char* id) { return HeroPalette::color(id)->isUnlocked(&state); };
    // One stage of a growing game: the change is applied to the state left by the stage before,
    // then only the colours listed in it are checked.
    struct Step {
        std::function<void(GameState&)> change;
        std::map<std::string, bool> open;
    };
    const std::vector<AchievementID> nine{
        AchievementID::helloWorld,      AchievementID::bugBash,      AchievementID::zeroBugs,
        AchievementID::legendaryCommit, AchievementID::halfCoverage, AchievementID::fullCoverage,
        AchievementID::refactor,        AchievementID::fullStack,    AchievementID::freshInstall};
    // Thresholds are tested from both sides where it matters: one boss opens neon-cyan but not
    // boss-crimson, which is open at five, and two rebirths open neon-pink but leave starlight
    // closed until the third.
    const std::vector<Step> steps = {
        {[](GameState&) {},
         {{"crimson", true},
          {"neon-cyan", false},
          {"boss-crimson", false},
          {"neon-pink", false},
          {"starlight", false},
          {"legendary-gold", false},
          {"void", false}}},
        {[](GameState& s) { s.bossesDefeatedTotal = 1; }, {{"neon-cyan", true}, {"boss-crimson", false}}},
        {[](GameState& s) { s.bossesDefeatedTotal = 5; }, {{"boss-crimson", true}}},
        {[](GameState& s) { s.rebirths = 2; }, {{"neon-pink", true}, {"starlight", false}}},
        {[](GameState& s) { s.rebirths = 3; }, {{"starlight", true}}},
        {[](GameState& s) { s.legendaryFound = true; }, {{"legendary-gold", true}}},
        {[&](GameState& s) {
             // Nine different achievements entered twice make 18 entries, yet void stays locked.
             // Repeats must not count toward the full collection; the next step adds the missing
             // one and opens it.
             s.achievements = nine;
             s.achievements.insert(s.achievements.end(), nine.rbegin(), nine.rend());
         },
         {{"void", false}}},
        {[](GameState& s) { s.achievements.push_back(AchievementID::deepDive); }, {{"void", true}}},
    };
    // The order of the steps matters, since nothing resets the state between them.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].change(state);
        for (const auto& [id, open] : steps[i].open) {
            EXPECT_EQ(unlocked(id.c_str()), open) << "step " << i << " " << id;
        }
    }
    // Without a game every conditional colour is locked, however far the state got.
    for (const HeroColor& color : HeroPalette::all()) {
        EXPECT_EQ(color.isUnlocked(nullptr), !color.unlock) << color.id;
        // By now the state has five bosses, three rebirths, the legendary find and the
        // achievements, enough for the whole catalogue. A new colour with a harder condition needs
        // its own step above.
        EXPECT_TRUE(color.isUnlocked(&state)) << color.id;
    }
}

TEST(HeroLook, ResolvesChoicesAgainstTheCatalogue) {
    // The two games differ only in one defeated boss, which is what neon-cyan asks for.
    GameState fresh(HeroClass::warrior, 1);
    GameState veteran(HeroClass::warrior, 1);
    veteran.bossesDefeatedTotal = 1;
    // An empty last field means that nothing in the choices survived and the plain defaults come
    // back.
    struct Case {
        HeroClass heroClass;
        std::map<std::string, std::string> choices;
        const GameState* state;
        std::map<std::string, std::string> changed;  // from the class defaults
    };
    // Each region is judged alone, so a refused choice never spoils a good one: the bard keeps the
    // moss hat while the locked void outfit falls back. A choice is dropped when its colour is of
    // another set, locked, misspelt in case, or meant for a region the class lacks. The bard's
    // gold hat is allowed as that region's own default, but this does not open steel or the other
    // metals.
    const std::vector<Case> cases = {
        {HeroClass::warrior, {}, nullptr, {}},
        {HeroClass::warrior, {{"cloth", "moss"}}, nullptr, {{"cloth", "moss"}}},
        {HeroClass::warrior, {{"cloth", "gold"}}, &veteran, {}},
        {HeroClass::bard, {{"hat", "gold"}}, nullptr, {}},
        {HeroClass::bard, {{"hat", "steel"}}, nullptr, {}},
        {HeroClass::bard, {{"hat", "moss"}, {"outfit", "void"}}, &veteran, {{"hat", "moss"}}},
        {HeroClass::warrior, {{"cloth", "neon-cyan"}}, nullptr, {}},
        {HeroClass::warrior, {{"cloth", "neon-cyan"}}, &fresh, {}},
        {HeroClass::warrior, {{"cloth", "neon-cyan"}}, &veteran, {{"cloth", "neon-cyan"}}},
        {HeroClass::warrior, {{"armor", "bronze"}, {"hat", "cyan"}}, nullptr, {{"armor", "bronze"}}},
        {HeroClass::mage, {{"hair", "purple"}, {"robe", "Indigo"}, {"hat", "rose"}}, nullptr, {{"hat", "rose"}}},
        {HeroClass::mage, {{"hair", "gold"}}, nullptr, {}},  // a default of another region is no pass
    };
    for (const Case& c : cases) {
        HeroLook expected = HeroLook::defaultFor(c.heroClass);
        for (const auto& [id, color] : c.changed) {
            expected.choices[id] = color;
        }
        const HeroLook look{c.choices};
        // Compares whole looks, so resolving must also fill in the regions that were not chosen
        // and leave no stray ones behind.
        EXPECT_EQ(look.resolved(c.heroClass, c.state), expected) << rawValue(c.heroClass) << " " << c.choices.size();
    }
}

TEST(HeroLook, SavedLooksAndTheirRemaps) {
    const Appearance appearance = {{"warrior", {{"cloth", "moss"}, {"skin", "ebony"}}}, {"Mage", {{"robe", "moss"}}}};
    // A saved look holds the choices as stored, two here and not the warrior's four regions.
    // Checking and filling in happen only on resolving.
    EXPECT_EQ(HeroLook::saved(appearance, HeroClass::warrior).choices.size(), 2u);
    // The class key is case-sensitive too, so the entry under "Mage" is not found and the look is
    // empty.
    EXPECT_EQ(HeroLook::saved(appearance, HeroClass::mage), HeroLook{});
    EXPECT_EQ(HeroLook::saved({}, HeroClass::rogue).resolved(HeroClass::rogue, nullptr),
              HeroLook::defaultFor(HeroClass::rogue));

    const auto& named = Ramps::named();
    // The remap is keyed by region letter: cloth becomes R and skin S, with the chosen ramps,
    // while the unchosen armor and trim still get entries with their default ramps.
    EXPECT_EQ(HeroLook::remap(HeroClass::warrior, appearance, nullptr),
              (ArtRemap{{'R', HeroPalette::color("moss")->ramp},
                        {'G', named.at("G")},
                        {'Y', named.at("Y")},
                        {'S', HeroPalette::color("ebony")->ramp}}));
}

TEST(HeroLook, TheDefaultLookDrawsTheArtAsItIs) {
    for (const HeroClass heroClass : classes) {
        const ArtRemap remap = HeroLook::defaultFor(heroClass).remap(heroClass, nullptr);
        EXPECT_EQ(remap.size(), Regions::of(heroClass).size());
        std::string row;
        for (const auto& [letter, ramp] : remap) {
            EXPECT_EQ(ramp, Ramps::materials().at(letter)) << rawValue(heroClass) << " " << letter;
            row += letter;
            // Adds the lower-case twin, the shadowed form of the same material, so 'R' is followed
            // by 'r' and both are compared.
            row += static_cast<char>(letter - 'A' + 'a');
        }
        // Reversing the last row puts different materials above one another, so edges between them
        // are compared as well as flat runs.
        const std::vector<std::string> rows{row, row, std::string(row.rbegin(), row.rend())};
        for (const BakeMode mode : allBakeModes) {
            const auto plain = HiBitBaker::bake(rows, mode);
            const auto recoloured = HiBitBaker::bake(rows, mode, remap);
            // Both frames must exist before they are dereferenced below.
            ASSERT_TRUE(plain && recoloured);
            EXPECT_EQ(plain->image->bytes(), recoloured->image->bytes());
        }
    }
}

TEST(HeroLook, ChoicesOfARegion) {
    const std::vector<std::string> cloth = ids(HeroPalette::colors(ColorSet::cloth));
    // The default comes from outside the cloth set, so it is put in front of the twelve cloth
    // colours, giving thirteen choices.
    std::vector<std::string> hat{"gold"};
    hat.insert(hat.end(), cloth.begin(), cloth.end());
    EXPECT_THAT(ids(HeroLook::choicesFor(region(HeroClass::bard, "hat"), HeroClass::bard)), ElementsAreArray(hat));
    // This default already belongs to the region's set, so it is not listed a second time.
    EXPECT_THAT(ids(HeroLook::choicesFor(region(HeroClass::warrior, "cloth"), HeroClass::warrior)),
                ElementsAreArray(cloth));
    EXPECT_EQ(cloth.front(), "crimson");
    EXPECT_EQ(HeroLook::choicesFor(region(HeroClass::mage, "hair"), HeroClass::mage).size(), 9u);
}

}  // namespace
}  // namespace kestrovan
