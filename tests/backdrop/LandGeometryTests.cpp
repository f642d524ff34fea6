/*
 * Checks the drawn geometry of the outdoor lands and the dungeon against exact columns, rows and
 * sizes. Profile functions such as peak, ridge and headland tops are tested first, then the sky
 * masks built over the same shapes, then the motion tracks that animate on top. Rows count
 * downwards, so a smaller y is higher in the picture. In the masks 255 is open sky and 0 is
 * covered, and a tower pixel is a covered pixel that is also marked separately. Tracks need a
 * palette, which comes from the bundled palette file.
 */
#include "backdrop/BeachArt.h"
#include "backdrop/DungeonArt.h"
#include "backdrop/ForestArt.h"
#include "backdrop/MountainArt.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrovan {
namespace {

// Needs the bundled palettes to have loaded, since the result is dereferenced here for the tests
// that ask for tracks.
const LandPalettes& shipped() {
    return *LandPalettes::bundled();
}

TEST(Backdrops, EachLandHasItsArtAndArc) {
    for (const Land land : landOrder()) {
        const Backdrop& b = Backdrops::forLand(land);
        EXPECT_EQ(b.land(), land);
        const SkyArc::Profile expected = land == Land::beach ? SkyArc::Profile{5, 9, 1} : SkyArc::Profile{3, 9, 0};
        EXPECT_EQ(b.arc(), expected);
        EXPECT_EQ(lighting(land), land == Land::dungeon ? LandLighting::fixed : LandLighting::cycle);
        // The dungeon has no sky to cover, so it has no mask, and callers must expect a null
        // pointer for it.
        EXPECT_EQ(b.mask() == nullptr, land == Land::dungeon);
        if (b.mask()) {
            // Compares addresses, not contents: a second call must hand back the same mask object.
            EXPECT_EQ(b.mask(), b.mask()) << "computed once";
        }
    }
}

TEST(ForestArt, CrownsAndPines) {
    const auto& crowns = ForestArt::crowns();
    ASSERT_EQ(crowns.size(), 46u);
    EXPECT_EQ(crowns.front().x, -4);
    EXPECT_EQ(crowns.back().x, 221);
    const auto at36 = std::find_if(crowns.begin(), crowns.end(), [](const auto& c) { return c.x == 36; });
    ASSERT_NE(at36, crowns.end());
    EXPECT_EQ(at36->r, 3);
    EXPECT_DOUBLE_EQ(at36->cy, 32.4);
    for (const auto& c : crowns) {
        // Where the lift is 1 the radius is the plain hash formula, whose smallest result is 4.
        // The crown at 36, with radius 3, shows that crowns under a sun span are made smaller than
        // that.
        if (LandArt::lift(c.x, LandArt::sunSpans, 8) == 1) {
            EXPECT_EQ(c.r, 4 + static_cast<int>(unitHash(c.x, 3) * 3)) << c.x;
        }
    }
    // Indexed by the number of rows below a pine's tip. The dips, such as 3 to 2 at index 4, are
    // the steps between tiers, so the width must not be assumed to grow steadily.
    const std::vector<int> widths{0, 1, 2, 3, 2, 2, 3, 4, 3, 3, 4, 5, 4, 5, 5, 6, 5, 6, 6, 7, 6, 7, 8, 8, 7, 8};
    for (int d = 0; d < static_cast<int>(widths.size()); ++d) {
        EXPECT_EQ(ForestArt::tierWidth(d), widths[static_cast<std::size_t>(d)]) << d;
    }
    const ForestArt::Pine tall{118, 10, 8};
    EXPECT_EQ(ForestArt::halfWidth(tall, 32), 8);
    // The tip is at row 10, so row 34 is 24 rows down and gives widths[24] = 7, one less than at
    // row 32 (widths[22] = 8).
    EXPECT_EQ(ForestArt::halfWidth(tall, 34), 7);
    EXPECT_EQ(ForestArt::halfWidth(tall, 35), 8);
}

TEST(ForestArt, MaskMarksPinesAboveTheCanopyAsTowers) {
    const SkyArt::Mask& mask = *Backdrops::forLand(Land::forest).mask();
    EXPECT_TRUE(mask.tower(118, 10));  // the tallest pine's tip
    EXPECT_EQ(mask.alpha(118, 10), 0);
    EXPECT_EQ(mask.alpha(118, 9), 255);
    for (int y = 0; y < 39; ++y) {
        for (int x = 0; x < 220; ++x) {
            // From row 35 down the mask is closed across the full width, but nothing there counts
            // as a tower.
            if (y >= 35) {
                ASSERT_FALSE(mask.tower(x, y));
                ASSERT_EQ(mask.alpha(x, y), 0);
            }
            // A tower pixel must be covered in the alpha too. The reverse does not hold: the rows
            // from 35 down are covered without being towers.
            if (mask.tower(x, y)) {
                ASSERT_EQ(mask.alpha(x, y), 0);
            }
        }
    }
}

TEST(ForestArt, TwelveFirefliesGlowInTheFirstPartOfTheirCycle) {
    const auto tracks = Backdrops::forLand(Land::forest).tracks(shipped().palette(Land::forest, SkyKey::night));
    ASSERT_EQ(tracks.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const MotionTrack& t = tracks[static_cast<std::size_t>(i)];
        EXPECT_EQ(t.id, "firefly." + std::to_string(i));
        EXPECT_EQ(t.alphaSlot, std::optional<std::string>("flies"));
        const auto& frames = std::get<MotionTrack::Contents>(t.kind).frames;
        const int n = static_cast<int>(frames.size());
        EXPECT_GE(n, 15);
        EXPECT_LE(n, 30);
        // A frame lasts 2 steps, so a loop of n frames takes 2n steps: 30 to 60 for the allowed
        // frame counts.
        EXPECT_EQ(t.timing.durations, std::vector<std::int64_t>(static_cast<std::size_t>(n), 2));
        EXPECT_EQ(t.rect.width, 7);
        EXPECT_EQ(t.rect.height, 5);
        // An even phase below 2n starts the loop on a frame's edge and within the first round.
        // With n = 15 the phases run from 0 to 28.
        EXPECT_EQ(t.phase % 2, 0);
        EXPECT_LT(t.phase, 2 * n);
        // Frame 0 is dark (E = 0), frame 1 glows, the last is dark again.
        const auto lit = [&](int k) { return frames[static_cast<std::size_t>(k)]->pixel(3, 2).a > 0; };
        EXPECT_FALSE(lit(0));
        EXPECT_TRUE(lit(1));
        EXPECT_FALSE(lit(n - 1));
    }
}

TEST(MountainArt, ProfileSnowRidgeAndFringe) {
    EXPECT_EQ(MountainArt::peakY(78), 13);
    EXPECT_EQ(MountainArt::peakY(40), 30);
    EXPECT_EQ(MountainArt::peakY(230), 18);
    std::vector<int> snow;
    for (int x = 0; x < 220; ++x) {
        // Collects the columns whose peak reaches row 16 or higher. The checks after the loop fix
        // their number and the range they lie in.
        if (MountainArt::peakTop(x) <= 16) {
            snow.push_back(x);
        }
    }
    ASSERT_EQ(snow.size(), 45u);
    EXPECT_GE(snow.front(), 73);
    EXPECT_LE(snow.back(), 154);
    for (int x = 0; x < 220; ++x) {
        EXPECT_GE(MountainArt::ridgeTop(x), 26);
        EXPECT_LE(MountainArt::ridgeTop(x), 32);
    }
    EXPECT_EQ(MountainArt::ridgeTop(30), 32);
    ASSERT_FALSE(MountainArt::fringe().empty());
    for (const auto& s : MountainArt::fringe()) {
        // Fringe pieces stand where the ridge is practically at full lift, so they stay out of the
        // spans kept low for the sun.
        EXPECT_GE(LandArt::lift(s.x, LandArt::sunSpans, 8), 0.99);
        // A piece's bottom edge touches the ridge: y + h is the first row below the piece and must
        // be the ridge's own top row.
        EXPECT_EQ(s.y + s.h, MountainArt::ridgeTop(s.x));
    }
    const SkyArt::Mask& mask = *Backdrops::forLand(Land::mountain).mask();
    EXPECT_TRUE(mask.towers.empty());
    EXPECT_EQ(mask.alpha(78, 12), 255);
    // The mask closes exactly at the drawn peak. In column 78 row 12 is still open sky, so art and
    // mask have to change together.
    EXPECT_EQ(mask.alpha(78, MountainArt::peakTop(78)), 0);
}

TEST(MountainArt, MistDriftsOnePeriodInItsLoop) {
    const auto tracks = Backdrops::forLand(Land::mountain).tracks(shipped().palette(Land::mountain, SkyKey::night));
    ASSERT_EQ(tracks.size(), 1u);
    const auto& mist = tracks[0];
    EXPECT_EQ(mist.id, "mist");
    // The strip is 300 wide for a picture of 220, so shifting it right by 0 to 79 leaves no gap:
    // it covers columns -80 to 219 at first and -1 to 298 at the last offset.
    EXPECT_EQ(mist.rect, (PixelRect{-80, 24, 300, 2}));
    const auto& position = std::get<MotionTrack::Position>(mist.kind);
    ASSERT_EQ(position.offsets.size(), 80u);
    EXPECT_EQ(position.offsets.back(), 79);
    // 480 steps over 80 offsets make an average of 6 steps per column of drift.
    EXPECT_EQ(mist.timing.steps, 480);
    // The pattern repeats every 80 columns, so a shift of 80 is seamless.
    for (int x = 0; x + 80 < 300; ++x) {
        ASSERT_EQ(position.image->pixel(x, 0), position.image->pixel(x + 80, 0)) << x;
        ASSERT_EQ(position.image->pixel(x, 1), position.image->pixel(x + 80, 1)) << x;
    }
}

TEST(BeachArt, HeadlandLighthouseAndPalms) {
    for (const auto& [x, top] : {std::pair{0, 20}, {52, 28}, {64, 35}, {65, 36}, {66, 36}, {219, 36}}) {
        EXPECT_EQ(BeachArt::headTop(x), top) << x;
    }
    using P = BeachArt::Part;
    // The rows end at 27, directly above the headland, whose top in column 52 is row 28. Moving
    // one without the other would leave a gap or an overlap.
    EXPECT_EQ(BeachArt::lighthouseRows(), (std::vector<BeachArt::Row>{{22, 1, P::roof},
                                                                      {23, 1, P::housing},
                                                                      {24, 1, P::body},
                                                                      {25, 1, P::body},
                                                                      {26, 1, P::stripe},
                                                                      {27, 2, P::stripe}}));
    const auto& pixels = BeachArt::palmPixels();
    // Trunk pixels come first in a palm, one per row from the top down. The first palm's trunk
    // starts at row 15, so row y is found at index y - 15 and row 35 at index 20, the last of its
    // 21.
    const auto trunkAt = [&](int y, std::size_t from) { return pixels[from + static_cast<std::size_t>(y - 15)].x; };
    for (const int y : {33, 34, 35}) {
        EXPECT_EQ(trunkAt(y, 0), 184) << y;
    }
    EXPECT_EQ(trunkAt(15, 0), 188);
    EXPECT_EQ(trunkAt(16, 0), 188);
    // The second palm follows the first one's 21 trunk and 27 frond pixels.
    const std::size_t second = 21 + 27;
    EXPECT_EQ(pixels[second], (BeachArt::Pixel{198, 18}));
    EXPECT_EQ(pixels[second + 1], (BeachArt::Pixel{198, 19}));
    // The second trunk starts at row 18, so 17 pixels further on is row 35, the same bottom row as
    // the first palm's.
    EXPECT_EQ(pixels[second + 17], (BeachArt::Pixel{201, 35}));

    const SkyArt::Mask& mask = *Backdrops::forLand(Land::beach).mask();
    EXPECT_TRUE(mask.tower(52, 22));
    EXPECT_EQ(mask.alpha(52, 22), 0);
    EXPECT_FALSE(mask.tower(52, 30));  // below the headland top: ridge, not tower
    EXPECT_EQ(mask.alpha(100, 30), 255);
    EXPECT_EQ(mask.alpha(100, 31), 0);
}

TEST(BeachArt, SeaLoopPairsGlintsAndFoam) {
    const auto tracks = Backdrops::forLand(Land::beach).tracks(shipped().palette(Land::beach, SkyKey::noon));
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].id, "sea");
    EXPECT_FALSE(tracks[0].alphaSlot);
    EXPECT_EQ(tracks[1].id, "lamp");
    EXPECT_EQ(tracks[1].rect, (PixelRect{50, 22, 5, 3}));
    const auto& sea = std::get<MotionTrack::Contents>(tracks[0].kind).frames;
    ASSERT_EQ(sea.size(), 12u);
    for (std::size_t c = 0; c < 12; ++c) {
        int foam = 0;
        for (int x = 0; x < 220; ++x) {
            // Counts the columns with something drawn in row 4 of the frame. Requiring more than
            // 50 in each of the 12 frames keeps the foam from vanishing at some point of the loop.
            foam += sea[c]->pixel(x, 4).a > 0 ? 1 : 0;
        }
        EXPECT_GT(foam, 50) << c;
    }
    const auto& lamp = std::get<MotionTrack::Contents>(tracks[1].kind).frames;
    EXPECT_EQ(lamp[0]->pixel(2, 1), (raster::Pixel{0xff, 0xf2, 0xb0, 255}));
    // The dark frame is fully transparent: 5 x 3 pixels of 4 bytes are 60 zeros.
    EXPECT_EQ(lamp[1]->bytes(), std::vector<std::uint8_t>(60, 0));
}

TEST(DungeonArt, DarknessBricksAndTorches) {
    // Darkness falls from 0.97 at row 20 to exactly 0 at row 24, most steeply between rows 21 and
    // 23.
    EXPECT_NEAR(DungeonArt::darkness(20), 0.97, 1e-12);
    EXPECT_NEAR(DungeonArt::darkness(21), 0.916, 0.001);
    EXPECT_NEAR(DungeonArt::darkness(22), 0.588, 0.001);
    EXPECT_NEAR(DungeonArt::darkness(23), 0.192, 0.001);
    EXPECT_EQ(DungeonArt::darkness(24), 0);
    const std::vector<RGBA> sky{RGBA(0, 0, 0, 255), RGBA(38, 0, 0, 255), RGBA(68, 0, 0, 255), RGBA(100, 0, 0, 255)};
    // Row 13 is sampled at its middle, 13.5 / 36 = 0.375 of the way down, just before the second
    // colour at 0.38. The exact result is 37.5, a rounding tie, so this expression has to keep its
    // order of operations: a rearranged one may round to the other byte.
    EXPECT_EQ(DungeonArt::wallRow(sky, 13).r, roundToByte(38 * (13.5 / 36 / 0.38)));
    // The gradient spans 36 rows, so row 38 lies past its end and takes the last colour.
    EXPECT_EQ(DungeonArt::wallRow(sky, 38).r, 100);

    const Backdrop& dungeon = Backdrops::forLand(Land::dungeon);
    const auto night = dungeon.tracks(shipped().palette(Land::dungeon, SkyKey::night));
    ASSERT_EQ(night.size(), 4u);
    const std::vector<int> xs{30, 84, 128, 166};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(night[i].id, "torch." + std::to_string(i));
        EXPECT_EQ(night[i].rect, (PixelRect{xs[i], 22, 19, 8}));
        // Phases 0, 2, 4 and 6 keep the four torches out of step with one another.
        EXPECT_EQ(night[i].phase, static_cast<int>(2 * i));
    }
    // A track is kept by its left edge alone. The torch at 84 is 19 wide and runs past column 100
    // but stays, while those at 128 and 166 start outside and go.
    const auto kept = MotionTrack::visible(night, 100);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].rect.x, 30);
    EXPECT_EQ(kept[1].rect.x, 84);
    EXPECT_EQ(MotionTrack::visible(night, 220).size(), 4u);
    // The torches do not depend on the palette: their pixels match.
    const auto other = dungeon.tracks(LandPalette{SkyPalette::night(), {}});
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& a = std::get<MotionTrack::Contents>(night[i].kind).frames;
        const auto& b = std::get<MotionTrack::Contents>(other[i].kind).frames;
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_EQ(*a[j], *b[j]);
        }
    }
    // The tracks hold separately drawn images, so they differ although the loop above found equal
    // pixels. Code that uses track equality to detect a change will see one after a redraw.
    EXPECT_NE(night[0], other[0]) << "images compare as objects";
}

TEST(MotionTrack, VisibleKeepsTracksStartingInside) {
    const auto mountain = Backdrops::forLand(Land::mountain).tracks(shipped().palette(Land::mountain, SkyKey::night));
    EXPECT_EQ(MotionTrack::visible(mountain, 220).size(), 1u);
    // The mist starts at column -80, left of the picture, and still counts as starting inside a
    // width of 1.
    EXPECT_EQ(MotionTrack::visible(mountain, 1).size(), 1u);
    EXPECT_TRUE(MotionTrack::visible({}, 220).empty());
    MotionTrack a{"a", MotionTrack::Contents{}, {0, 0, 1, 1}, FrameTiming(1, 1), 0, std::nullopt};
    MotionTrack b = a;
    // The phase is the sole difference between the two tracks, so equality has to take it into
    // account.
    b.phase = 2;
    EXPECT_EQ(a, a);
    EXPECT_NE(a, b);
}

TEST(MotionCanvas, RoundsComponentsToBytes) {
    MotionCanvas canvas(3, 1);
    // Four components per pixel, scaled by 255 and rounded: 0.998 gives 254.49 and so 254, 0.999
    // gives 254.745 and so 255, 0.5 gives 127.5 and so 128. The negative component is clamped to
    // 0.
    canvas.pixels() = {0.998, 0.5, 0.2, 0.998, 0.999, 0, 0, 0.999, -0.5, 0, 0, 0};
    const auto image = canvas.image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(0, 0), (raster::Pixel{254, 128, 51, 254}));
    EXPECT_EQ(image->pixel(1, 0), (raster::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(image->pixel(2, 0), (raster::Pixel{0, 0, 0, 0}));
}

}  // namespace
}  // namespace kestrovan
