/*
 * Checks the sample look of each class, which has to recolour the hero visibly without needing any
 * progress in a game. The first test holds this as a rule for every class, and the second pins the
 * exact colours of two of them.
 */
#include "hibit/LookModel.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

TEST(LookModel, SampleLookDiffersFromTheDefaultInEveryRegion) {
    for (const HeroClass c :
         {HeroClass::warrior, HeroClass::mage, HeroClass::cleric, HeroClass::rogue, HeroClass::bard}) {
        const HeroLook sample = LookModel::sampleLook(c);
        const HeroLook defaults = HeroLook::defaultFor(c);
        // Equal sizes, together with the lookup by region below, mean that the sample names every
        // region and no others.
        ASSERT_EQ(sample.choices.size(), defaults.choices.size()) << rawValue(c);
        for (const auto& [region, color] : sample.choices) {
            EXPECT_NE(color, defaults.choices.at(region)) << rawValue(c) << " " << region;
        }
        // The sample survives resolution with no game, so it really recolours the hero.
        EXPECT_EQ(sample.resolved(c, nullptr), sample) << rawValue(c);
        // Different ids could still share a ramp, so the ramps that are drawn are compared as
        // well.
        EXPECT_NE(sample.remap(c, nullptr), defaults.remap(c, nullptr)) << rawValue(c);
    }
}

TEST(LookModel, SampleLookOfTheWarriorAndTheBard) {
    EXPECT_EQ(LookModel::sampleLook(HeroClass::warrior).choices,
              (std::map<std::string, std::string>{
                  {"cloth", "cyan"}, {"armor", "copper"}, {"trim", "steel"}, {"skin", "pale"}}));
    // The hat takes a cloth colour here, although its default is gold.
    EXPECT_EQ(LookModel::sampleLook(HeroClass::bard).choices,
              (std::map<std::string, std::string>{
                  {"outfit", "cyan"}, {"hat", "indigo"}, {"trim", "steel"}, {"hair", "black"}, {"skin", "olive"}}));
}

}  // namespace
}  // namespace kestrovan
