#include "sky/SkyArc.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

SkyMoment daytime(double progress, double elevation = 20) {
    SkyMoment m;
    m.events.sunrise = 1000;
    m.events.sunset = 2000;
    m.date = 1000 + 1000 * progress;
    m.sun.elevation = elevation;
    if (progress >= 0 && progress <= 1) {
        m.dayProgress = progress;
    }
    return m;
}

SkyMoment polar(double hourAngle, double elevation) {
    SkyMoment m;
    m.sun = {elevation, hourAngle};
    return m;
}

SkyArt::Mask openSky() {
    return SkyArt::Mask::make(std::vector<bool>(220 * 39, false), {});
}

TEST(SkyArc, BodiesCrossTheVisibleWidth) {
    struct Case {
        double progress;
        double width;
        double x;
    };
    for (const Case& c : {Case{0, 220, 12},
                          {0.5, 220, 110},
                          {1, 220, 208},
                          {0, 100, 12},
                          {0.5, 100, 50},
                          {1, 100, 88},
                          {-1, 220, 0},
                          {2, 220, 220}}) {
        EXPECT_EQ(SkyArc::sunX(daytime(c.progress), c.width), c.x) << c.progress << " " << c.width;
    }
    EXPECT_FALSE(SkyArc::moonX(daytime(0.5), 220));
    SkyMoment night = daytime(2, -10);
    night.nightProgress = 0.25;
    EXPECT_EQ(SkyArc::moonX(night, 220), 12 + 196 * 0.25);

    EXPECT_EQ(SkyArc::sunX(polar(0, 10), 220), 110);
    EXPECT_FALSE(SkyArc::sunX(polar(120, 10), 220));
    EXPECT_EQ(SkyArc::moonX(polar(180, -10), 220), 110);
    EXPECT_EQ(SkyArc::moonX(polar(-180, -10), 220), 110);
    EXPECT_FALSE(SkyArc::moonX(polar(0, -10), 220));
}

TEST(SkyArc, ProfilesSetTheRows) {
    const SkyArc::Profile plain{3, 9, 0};
    const SkyArc::Profile beach{5, 9, 1};
    EXPECT_EQ(SkyArc::sunRow(0, plain), 33);
    EXPECT_EQ(SkyArc::sunRow(6, plain), 29);
    EXPECT_EQ(SkyArc::sunRow(12, plain), 27);
    EXPECT_EQ(SkyArc::sunRow(40, plain), 27);
    EXPECT_EQ(SkyArc::sunRow(-3, plain), 33);
    EXPECT_EQ(SkyArc::sunRow(-2, beach), 33);
    EXPECT_EQ(SkyArc::moonRow(-12, plain), 27);
    EXPECT_EQ(SkyArc::moonRow(0, plain), 33);
    EXPECT_EQ(SkyArc::moonRow(2, beach), 33);
    EXPECT_DOUBLE_EQ(SkyArc::moonFactor(-2), 0.5);
    EXPECT_EQ(SkyArc::moonFactor(2), 0);
    EXPECT_EQ(SkyArc::moonFactor(-6), 1);
}

TEST(SkyArc, TheBandCutsTheCanvasAndIsKeptInRange) {
    const SkyMoment nothing = daytime(0.5, -5);  // the sun too low, the moon down by day
    struct Case {
        int band;
        int top;
        int height;
    };
    for (const Case& c : {Case{0, 36, 3}, {36, 0, 39}, {20, 16, 23}, {-5, 36, 3}, {400, 0, 39}}) {
        const auto objects = SkyArc::image(nothing, 220, openSky(), c.band, {3, 9, 0});
        EXPECT_EQ(objects.top, c.top) << c.band;
        EXPECT_EQ(objects.height, c.height) << c.band;
        EXPECT_EQ(SkyArc::top(c.band), c.top);
        EXPECT_EQ(objects.bytes, std::vector<std::uint8_t>(static_cast<std::size_t>(c.height) * 880, 0));
        EXPECT_FALSE(objects.image);
        EXPECT_EQ(objects.sunOpacity + objects.moonOpacity + objects.sunFraction + objects.moonFraction, 0);
    }
}

TEST(SkyArc, TheSkylineHidesTheBodies) {
    const SkyArc::Profile profile{3, 9, 0};
    // Fully open sky: the sun shows whole.
    const auto open = SkyArc::image(daytime(0.5), 220, openSky(), 36, profile);
    EXPECT_EQ(open.sunFraction, 1);
    EXPECT_EQ(open.sunOpacity, 1);
    ASSERT_TRUE(open.image);
    // The glow adds over the disc too: the core saturates.
    EXPECT_EQ(open.image->pixel(110, 27).a, 255);
    EXPECT_EQ(open.image->pixel(110, 24).a, 255);
    EXPECT_LT(open.image->pixel(110, 20).a, 255);

    // The sun's 37 disc pixels around (110, 27): a tower over its left part.
    const auto covering = [](int fromX, bool tower) {
        std::vector<bool> covered(220 * 39, false);
        std::vector<bool> towers(220 * 39, false);
        for (int y = 0; y < 39; ++y) {
            for (int x = fromX; x < 220; ++x) {
                covered[static_cast<std::size_t>(y) * 220 + x] = true;
                towers[static_cast<std::size_t>(y) * 220 + x] = tower;
            }
        }
        return SkyArt::Mask::make(covered, tower ? towers : std::vector<bool>{});
    };
    // A tower over the right two columns (8 of 37 pixels, above 20 percent).
    const auto towered = SkyArc::image(daytime(0.5), 220, covering(112, true), 36, profile);
    EXPECT_NEAR(towered.sunTowerFraction, 8.0 / 37, 1e-12);
    EXPECT_EQ(towered.sunOpacity, 0);
    // Ridge over all but the two left columns: at most 30 percent open.
    const auto ridged = SkyArc::image(daytime(0.5), 220, covering(109, false), 36, profile);
    EXPECT_LE(ridged.sunFraction, 0.3);
    EXPECT_EQ(ridged.sunOpacity, 0);
    EXPECT_FALSE(ridged.image);
    // Below -4 degrees the sun is not drawn at all.
    EXPECT_EQ(SkyArc::image(daytime(1.1, -4.5), 220, openSky(), 36, profile).sunFraction, 0);
}

TEST(SkyArc, MoonShowsItsPatternOverItsGlow) {
    SkyMoment night = daytime(2, -10);
    night.nightProgress = 0.5;
    const auto objects = SkyArc::image(night, 220, openSky(), 36, {3, 9, 0});
    EXPECT_EQ(objects.moonFraction, 1);
    EXPECT_NEAR(objects.moonOpacity, 1, 1e-12);
    ASSERT_TRUE(objects.image);
    // e = -10: up = 3 + 6 (1 - (1/6)^2) = 8.83, centre row 27, column 110.
    EXPECT_EQ(objects.image->pixel(110, 27), (raster::Pixel{0xe6, 0xe2, 0xff, 255}));
    EXPECT_EQ(objects.image->pixel(109, 27), (raster::Pixel{0xb9, 0xb3, 0xea, 255}));
    // The pattern's corners are not drawn: only the glow shows there.
    EXPECT_LT(objects.image->pixel(108, 25).a, 255);
    EXPECT_GT(objects.image->pixel(108, 25).a, 0);
}

TEST(SkyArc, NumberBandComesFromTheHighestIdleFrame) {
    const auto frame = [](int height, int firstRow, std::int64_t dy) {
        SkyArc::BandFrame f;
        f.pixels = PixelBuffer(4, height);
        if (firstRow >= 0) {
            f.pixels.set(1, firstRow, RGBA(1, 2, 3, 255));
        }
        f.dy = dy;
        return f;
    };
    // Value = buffer height + anchor y - animation height - 1 - first row - dy.
    std::vector<SkyArc::BandSprite> sprites{
        {20, 20, {frame(24, 10, 0), frame(24, 12, 1)}},  // 24 + 20 - 20 - 1 - 10 = 13; 10 with dy 1
        {16, 16, {frame(20, -1, -4)}},                   // empty frame: -dy = 4
    };
    EXPECT_EQ(SkyArc::numberBand(sprites), 5);
    EXPECT_EQ(SkyArc::numberBand({}), 1);
    // Odd art cannot push the band out of the canvas.
    const std::vector<SkyArc::BandSprite> low{{0, 0, {frame(4, -1, -500)}}};
    EXPECT_EQ(SkyArc::numberBand(low), 36);
    const std::vector<SkyArc::BandSprite> high{{0, 0, {frame(4, -1, 500)}}};
    EXPECT_EQ(SkyArc::numberBand(high), 0);
}

TEST(SkyArc, NumberBandFromTheArtLibrary) {
    testing::TempFolder folder;
    // A 4 x 3 idle of two frames anchored at its foot; the second frame lifted by dy -2.
    const std::string art =
        "name imp.idle\nsize 4 3\nframes 2\ndurations 1 1\nanchor 2 3\nalpha 1\n"
        "\nframe 0\nmode shade\ndx 0\ndy 0\nRRRR\nRRRR\nRRRR\n"
        "\nframe 1\nmode shade\ndx 0\ndy -2\n....\nRRRR\nRRRR\n";
    testing::writeText(folder.path() / "imp.idle.txt", art);
    ArtLibrary library(folder.path(), [](const LogRecord&) {});
    const std::vector<std::string> names{"imp", "nobody"};
    const auto sprites = SkyArc::bandSprites(library, names);
    ASSERT_EQ(sprites.size(), 2u);
    ASSERT_EQ(sprites[0].frames.size(), 2u);
    EXPECT_EQ(sprites[0].frames[1].dy, -2);
    // The baked buffer is 6 x 5 with its outline; frame 0's first row is 0:
    // 5 + 3 - 3 - 1 - 0 - 0 = 4. Frame 1 starts a row lower, lifted by 2: 5.
    // The missing sprite is the silhouette.
    const auto& silhouette = ArtLibrary::silhouette().animation;
    EXPECT_EQ(sprites[1].anchorY, silhouette.anchor.y);
    const std::vector<SkyArc::BandSprite> imp{sprites[0]};
    EXPECT_EQ(SkyArc::numberBand(imp), 5);
    EXPECT_LE(SkyArc::numberBand(sprites), 5);
}

TEST(SkyArc, ObjectsOverTheRuinsDrawToRecordedPixels) {
    const auto fnv = [](const std::vector<std::uint8_t>& bytes) {
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (const std::uint8_t b : bytes) {
            h = (h ^ b) * 0x100000001b3ull;
        }
        return h;
    };
    SkyMoment dusk = daytime(0.93, 3);
    SkyMoment night = daytime(1.5, -9);
    night.dayProgress.reset();
    night.nightProgress = 0.7;
    struct Case {
        const char* name;
        SkyMoment moment;
        std::uint64_t hash;
    };
    // The low sun sinks behind the ridge: only partly faded in.
    EXPECT_GT(SkyArc::image(dusk, 220, SkyArt::mask(), 24, {3, 9, 0}).sunOpacity, 0);
    EXPECT_LT(SkyArc::image(dusk, 220, SkyArt::mask(), 24, {3, 9, 0}).sunOpacity, 0.1);
    const std::vector<Case> cases{{"low sun", dusk, 16656827389700221188ull}, {"moon", night, 11108793927111285434ull}};
    for (const Case& c : cases) {
        const auto objects = SkyArc::image(c.moment, 220, SkyArt::mask(), 24, {3, 9, 0});
        EXPECT_EQ(fnv(objects.bytes), c.hash) << c.name;
        EXPECT_TRUE(objects.image) << c.name;
    }
}

}  // namespace
}  // namespace kestrovan
