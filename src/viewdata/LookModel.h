#pragma once

// The hero colour editor's view data: the rows of swatches of a class, which
// colours are locked and which is chosen in each region, the new choices
// after a pick, and the texts of colours, regions and lock conditions. A
// `state` of none means no game exists yet: every colour with an unlock
// condition is then locked.

#include "core/GameState.h"
#include "core/Identifiers.h"
#include "hibit/ColorRegion.h"
#include "hibit/HeroLook.h"
#include "hibit/HeroPalette.h"
#include "hibit/LookModel.h"
#include "viewdata/PanelPalette.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan::LookModel {

using Choices = std::map<std::string, std::string>;

struct Swatch {
    HeroColor color;
    bool locked = false;
    bool selected = false;
    friend bool operator==(const Swatch&, const Swatch&) = default;
};

struct Row {
    ColorRegion region;
    std::vector<Swatch> swatches;
    friend bool operator==(const Row&, const Row&) = default;
};

// The class's saved look, every refused choice replaced by the region's default.
HeroLook look(HeroClass heroClass, const Appearance& appearance, const GameState* state);
// The class's default colour of each region.
Choices reset(HeroClass heroClass);
bool isDefault(HeroClass heroClass, const Appearance& appearance, const GameState* state);

// One row per region of the class, in region order: the colours the region
// offers, each locked when its condition is not met, selected when it is the
// region's current choice.
std::vector<Row> rows(HeroClass heroClass, const Appearance& appearance, const GameState* state);

// The complete new choices after picking `colorID` in `region`; none when the
// region does not offer it, it is locked, or it is already chosen.
std::optional<Choices> picking(const std::string& colorID, const ColorRegion& region, HeroClass heroClass,
                               const Appearance& appearance, const GameState* state);

std::string lockText(const ColorUnlock& unlock);
// The colour's name, with its condition while it is locked.
std::string line(const Swatch& swatch);
std::string name(const HeroColor& color);
std::string name(const ColorRegion& region);

// The line under the rows: the hovered colour's line (first match, rows and
// swatches in order), yellow while locked; with nothing hovered the hint while
// any colour is locked, else empty.
struct InfoLine {
    std::string text;
    PanelColor color = PanelColor::ink2;
    friend bool operator==(const InfoLine&, const InfoLine&) = default;
};
InfoLine infoLine(const std::vector<Row>& rows, const std::optional<std::string>& hovered);

// A swatch's outline: selection wins over hover, hover over lock.
PanelColor border(const Swatch& swatch, const std::optional<std::string>& hovered);

}  // namespace kestrovan::LookModel
