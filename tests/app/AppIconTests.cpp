/*
 * Checks the drawn app icon by sorting its pixels into clear, tile and figure. A pixel is judged
 * by alpha first, then by exact colour, and the tallies feed both tests: one draws each listed
 * size from the real art, the other draws from an empty folder.
 */
#include "app/AppIcon.h"
#include "support/TempFolder.h"
#include "viewdata/PanelPalette.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kestrovan {
namespace {

// The match is exact, so an opaque pixel blended even slightly away from both palette colours
// counts as figure.
bool isTile(raster::Pixel p) {
    for (PanelColor c : {PanelColor::panel, PanelColor::line}) {
        const PanelRgb rgb = panelRgb(c);
        if (p == raster::Pixel{rgb.r, rgb.g, rgb.b, 255}) {
            return true;
        }
    }
    return false;
}

struct Count {
    int clear = 0;
    int tile = 0;
    int figure = 0;
};

Count count(const raster::Image& icon) {
    Count n;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const raster::Pixel p = icon.pixel(x, y);
            if (p.a == 0) {
                ++n.clear;
            } else {
                // A partly transparent pixel fails here but is still tallied, since EXPECT lets
                // the scan go on.
                EXPECT_EQ(p.a, 255) << x << "," << y;  // the tile is opaque under the figure
                ++(isTile(p) ? n.tile : n.figure);
            }
        }
    }
    return n;
}

TEST(AppIcon, EverySizeIsARoundedTileWithTheMageOnIt) {
    ArtLibrary library(std::filesystem::path(KESTROVAN_RESOURCE_DIR) / "Art");
    for (const int size : appIconSizes) {
        SCOPED_TRACE(size);
        const raster::ImageRef icon = appIcon(size, library);
        // A null icon ends the test here, before the dereferences below.
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->width(), size);
        EXPECT_EQ(icon->height(), size);
        // The corners are cut round, the middle of each edge is the tile's edge.
        EXPECT_EQ(icon->pixel(0, 0).a, 0);
        EXPECT_EQ(icon->pixel(size - 1, size - 1).a, 0);
        const PanelRgb line = panelRgb(PanelColor::line);
        EXPECT_EQ(icon->pixel(size / 2, 0), (raster::Pixel{line.r, line.g, line.b, 255}));
        // At size 64 the figure needs more than 4096 / 12 = 341 pixels.
        const Count n = count(*icon);
        EXPECT_GT(n.clear, 0);
        // The figure covers a good part of the tile.
        EXPECT_GT(n.figure, size * size / 12);
    }
}

TEST(AppIcon, WithoutArtTheSilhouetteStandsIn) {
    // Declared before the library, so it is destroyed after it.
    const testing::TempFolder empty;
    ArtLibrary library(empty.path());
    const raster::ImageRef icon = appIcon(64, library);
    ASSERT_TRUE(icon);
    EXPECT_GT(count(*icon).figure, 0);
}

}  // namespace
}  // namespace kestrovan
