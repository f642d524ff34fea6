/*
 * Keeps two fixed tables read by enum value: the names of the colour sets and the recolourable
 * regions of each hero class.
 */
#include "hibit/ColorRegion.h"

namespace kestrovan {

namespace {

// Indexed by the enum's value, so the order must match ColorSet: cloth is 0, skin is 3.
constexpr std::array<std::string_view, 4> setNames{"cloth", "metal", "hair", "skin"};

}  // namespace

std::string_view rawValue(ColorSet set) {
    return setNames.at(static_cast<std::size_t>(set));
}

std::optional<ColorSet> colorSetFromRaw(std::string_view raw) {
    for (const ColorSet set : allColorSets) {
        if (rawValue(set) == raw) {
            return set;
        }
    }
    return std::nullopt;
}

const std::vector<ColorRegion>& Regions::of(HeroClass heroClass) {
    using enum ColorSet;
    static const std::array<std::vector<ColorRegion>, 5> table{{
        {{"cloth", 'R', cloth}, {"armor", 'G', metal}, {"trim", 'Y', metal}, {"skin", 'S', skin}},
        {{"robe", 'N', cloth}, {"hat", 'C', cloth}, {"trim", 'Y', metal}, {"hair", 'U', hair}, {"skin", 'S', skin}},
        {{"robe", 'W', cloth}, {"trim", 'Y', metal}, {"skin", 'S', skin}},
        {{"cloak", 'V', cloth}, {"tunic", 'B', cloth}, {"trim", 'Y', metal}, {"skin", 'S', skin}},
        {{"outfit", 'O', cloth}, {"hat", 'T', cloth}, {"trim", 'Y', metal}, {"hair", 'U', hair}, {"skin", 'S', skin}},
    }};
    // Checks the number of rows only, not their order: a row must sit at its class's enum value,
    // or that class gets another's regions.
    static_assert(caseCount<HeroClass>() == 5);
    return table.at(static_cast<std::size_t>(heroClass));
}

}  // namespace kestrovan
