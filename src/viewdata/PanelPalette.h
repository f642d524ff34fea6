#pragma once

// The panel's fixed palette: every colour the panel, its tabs, overlays, the
// share card and the edition windows draw with, by name. Components are whole
// numbers out of 255, fully opaque. The Qt side wraps these; nothing else
// spells a panel colour out.

#include <array>
#include <cstdint>
#include <string_view>

namespace kestrovan {

enum class PanelColor {
    bg,
    panel,
    cell,
    gap,
    line,
    ink,
    ink2,
    ink3,
    pink,
    cyan,
    selectedTile,
    yellow,
    amber,
    green,
    upgrade,
    violet,
    barTrack,
    pipOff,
    bossBorder,
    bossShade,
};

struct PanelRgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const PanelRgb&, const PanelRgb&) = default;
};

struct PanelColorEntry {
    PanelColor color;
    std::string_view name;
    PanelRgb rgb;
};

// In declaration order.
inline constexpr std::array<PanelColorEntry, 20> panelPalette{{
    {PanelColor::bg, "bg", {8, 8, 20}},
    {PanelColor::panel, "panel", {18, 18, 42}},
    {PanelColor::cell, "cell", {12, 12, 30}},
    {PanelColor::gap, "gap", {31, 31, 74}},
    {PanelColor::line, "line", {42, 42, 94}},
    {PanelColor::ink, "ink", {238, 240, 255}},
    {PanelColor::ink2, "ink2", {154, 154, 216}},
    {PanelColor::ink3, "ink3", {95, 95, 154}},
    {PanelColor::pink, "pink", {255, 59, 117}},
    {PanelColor::cyan, "cyan", {41, 227, 255}},
    {PanelColor::selectedTile, "selectedTile", {11, 29, 46}},
    {PanelColor::yellow, "yellow", {255, 216, 77}},
    {PanelColor::amber, "amber", {255, 179, 71}},
    {PanelColor::green, "green", {125, 255, 154}},
    {PanelColor::upgrade, "upgrade", {125, 255, 154}},
    {PanelColor::violet, "violet", {169, 140, 255}},
    {PanelColor::barTrack, "barTrack", {26, 26, 58}},
    {PanelColor::pipOff, "pipOff", {34, 34, 74}},
    {PanelColor::bossBorder, "bossBorder", {90, 15, 44}},
    {PanelColor::bossShade, "bossShade", {29, 6, 16}},
}};

constexpr PanelRgb panelRgb(PanelColor color) {
    return panelPalette[static_cast<std::size_t>(color)].rgb;
}

constexpr std::string_view panelColorName(PanelColor color) {
    return panelPalette[static_cast<std::size_t>(color)].name;
}

}  // namespace kestrovan
