#include "base/Resources.h"
#include "panel/FontRegistry.h"
#include "panel/PanelStyle.h"
#include "panel/PanelTestSupport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QtGui/QFontInfo>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

struct Logged {
    std::vector<std::string> lines;
    LogSink sink() {
        return [this](const LogRecord& record) { lines.emplace_back(record.message); };
    }
};

TEST(PanelStyleTest, TextFaceIsTheNearestHalfPointToFourFifths) {
    const std::vector<std::pair<double, double>> cases{{8, 6.5}, {10, 8},  {11, 9},    {12, 9.5},
                                                       {14, 11}, {16, 13}, {18, 14.5}, {20, 16}};
    for (const auto& [size, expected] : cases) {
        EXPECT_DOUBLE_EQ(PanelStyle::textSize(size), expected) << size;
    }
}

TEST(PanelStyleTest, BundledFacesResolveAndKeepTheirSizes) {
    testing::guiApplication();
    EXPECT_TRUE(PanelStyle::fontsAvailable());
    const QFont pixel = PanelStyle::pixel(7);
    EXPECT_EQ(QFontInfo(pixel).family(), PanelStyle::fonts().family(FontRegistry::pixelFace).value_or(""));
    const QFont text = PanelStyle::text(12);
    EXPECT_EQ(QFontInfo(text).family(), PanelStyle::fonts().family(FontRegistry::textFace).value_or(""));
    // Both faces are measured in logical pixels: 7 and 9.5 at any resolution.
    EXPECT_NEAR(QFontInfo(pixel).pixelSize(), 7, 1);
    EXPECT_NEAR(pixel.pointSizeF() * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72.0, 7, 1e-9);
    EXPECT_NEAR(text.pointSizeF() * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72.0, 9.5, 1e-9);
}

// The pixel face is an 8-pixel design: drawn at 7, 10 or 11 pixels its
// strokes come out uneven ("6" reads as "G"). It is drawn at its size at a
// scale of 1 (whole grids) times the scale the panel is drawn at, Text size
// and the screen's pixel ratio alike: between one grid and two the nearest
// step of two pixels (each dot 1 or 2 pixels), above two grids the nearest
// whole grid, halves downward.
TEST(PanelStyleTest, ThePixelFaceIsSizedOnTheCombinedScale) {
    testing::guiApplication();
    const struct {
        double size;
        double scale;
        int devicePixels;
    } cases[] = {
        // At 1: the whole grids nearest, the stat values and titles two.
        {7, 1, 8},
        {6, 1, 8},
        {8, 1, 8},
        {10, 1, 16},
        {11, 1, 16},
        {13, 1, 16},
        {42, 1, 40},
        // Text size 125 %, or a screen of 1.25: a grid and a quarter; the
        // values keep 1.7 times the captions' size.
        {7, 1.25, 10},
        {8, 1.25, 10},
        {10, 1.25, 24},
        {13, 1.25, 24},
        // A screen of 1.4 and 1.5, or Text size 150 %: 11.2 pixels are
        // nearer 12 than 10.
        {7, 1.1, 8},
        {7, 1.4, 12},
        {10, 1.4, 24},
        {7, 1.5, 12},
        {8, 1.5, 12},
        {10, 1.5, 24},
        // Text size 125 or 150 % on a screen of 1.4, 1.5 or 2.
        {7, 1.75, 14},
        {10, 1.75, 24},
        {7, 1.5625, 12},
        {7, 1.875, 14},
        {10, 1.875, 32},
        {7, 2.1, 16},
        {7, 2.25, 16},
        {10, 2.25, 32},
        {7, 2.5, 16},
        {10, 2.5, 40},
        {7, 2.625, 24},
        {7, 3, 24},
        {10, 3, 48},
        // A screen of 2.
        {7, 2, 16},
        {8, 2, 16},
        {10, 2, 32},
        {13, 2, 32},
        // A broken scale is taken as 1.
        {7, 0, 8},
        {8, -1, 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PanelStyle::facePixels(c.size, c.scale), c.devicePixels) << c.size << " at " << c.scale;
        const double scale = c.scale > 0 ? c.scale : 1;
        EXPECT_NEAR(PanelStyle::pixelSize(c.size, c.scale) * scale, c.devicePixels, 1e-9);
    }
    // Whatever the size and the scale: a size the face is drawn at, never
    // smaller than at a smaller scale, and a value 1.7 times its caption.
    const std::vector<double> scales{0.5, 1.0, 1.1, 1.25, 1.4, 1.5, 1.75, 1.875, 2.0, 2.1, 2.25, 2.5, 3.0};
    for (double size = 0; size <= 40; size += 0.5) {
        int before = 0;
        for (const double scale : scales) {
            const int pixels = PanelStyle::facePixels(size, scale);
            EXPECT_TRUE(pixels >= 8 && (pixels % 8 == 0 || (pixels < 16 && pixels % 2 == 0)))
                << size << " at " << scale << ": " << pixels;
            EXPECT_GE(pixels, before) << size << " at " << scale;
            before = pixels;
            if (size >= 10) {
                EXPECT_GE(pixels, 1.7 * PanelStyle::facePixels(7, scale)) << size << " at " << scale;
            }
        }
    }
}

TEST(PanelStyleTest, RegistersOnceEvenAfterFindingNothing) {
    testing::guiApplication();
    testing::TempFolder empty;
    Logged logged;
    FontRegistry registry(empty.path(), logged.sink());
    registry.registerFonts();
    registry.registerFonts();
    EXPECT_EQ(logged.lines, std::vector<std::string>{"no bundled fonts found"});
    // A face the folder did not supply is missing; its font falls back to the
    // system's default family instead of failing.
    EXPECT_FALSE(registry.fontsAvailable());
    EXPECT_EQ(registry.font(FontRegistry::pixelFace, 7).family(), QFont().family());

    FontRegistry bundled(resourceRoot() / "Fonts", logged.sink());
    bundled.registerFonts();
    bundled.registerFonts();
    EXPECT_EQ(bundled.filesRegistered(), 2);
}

TEST(PanelStyleTest, OneFaceAloneIsNotEnoughAndBrokenFilesAreLoggedAndSkipped) {
    testing::guiApplication();
    testing::TempFolder folder;
    std::filesystem::copy_file(resourceRoot() / "Fonts" / "PressStart2P-Regular.ttf",
                               folder.path() / "PressStart2P-Regular.ttf");
    {
        std::ofstream broken(folder.path() / "Broken.ttf");
        broken << "not a font";
    }
    Logged logged;
    FontRegistry registry(folder.path(), logged.sink());
    EXPECT_FALSE(registry.fontsAvailable());
    EXPECT_TRUE(registry.family(FontRegistry::pixelFace).has_value());
    EXPECT_EQ(logged.lines, std::vector<std::string>{"font Broken.ttf failed to register: unknown error"});
}

TEST(PanelStyleTest, ColourLookUps) {
    EXPECT_EQ(PanelStyle::cyan(), QColor(41, 227, 255));
    EXPECT_EQ(PanelStyle::upgrade(), PanelStyle::green());
    EXPECT_EQ(PanelStyle::color(SpiritID::shardpoint), PanelStyle::ink2());
    EXPECT_EQ(PanelStyle::color(SpiritID::knotling), QColor(166, 236, 132));
    EXPECT_EQ(PanelStyle::color(SpiritID::emberwisp), QColor(255, 174, 110));
    EXPECT_EQ(PanelStyle::color(Rarity::common), QColor(200, 203, 232));
    EXPECT_EQ(PanelStyle::color(HeroClass::bard), QColor(255, 143, 182));
    EXPECT_EQ(PanelStyle::color(HeroClass::rogue), PanelStyle::violet());
}

TEST(PanelStyleTest, BarFillClampsAndEmptiesOnBadFractions) {
    const std::vector<std::pair<double, double>> cases{{-0.5, 0}, {std::nan(""), 0}, {0, 0},         {0.5, 0.5},
                                                       {1, 1},    {1.7, 1},          {-INFINITY, 0}, {INFINITY, 1}};
    for (const auto& [fraction, fill] : cases) {
        EXPECT_EQ(PanelStyle::barFill(fraction), fill) << fraction;
    }
    EXPECT_EQ(PanelStyle::pips(3), (QVariantList{true, true, true, false, false}));
    EXPECT_EQ(PanelStyle::pips(std::nan("")), QVariantList(5, false));
    EXPECT_EQ(PanelStyle::pips(1e300), QVariantList(5, true));
}

}  // namespace
}  // namespace kestrovan
