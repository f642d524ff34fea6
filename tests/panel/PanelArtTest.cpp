/*
 * Checks how sprite frames become the panel's pictures: cropped portraits, busts, boss heads, and
 * the whole-number scale for a box. Some tests read the shipped art and derive the expected sizes
 * from its pictures; others write small text sprites into a temporary folder, so that exact
 * columns can be stated. Either way a library is opened on a folder and handed to the panel art,
 * which crops the frames and keeps the results. The written sprites must be in place before the
 * library is opened on their folder.
 */
#include "panel/PanelArt.h"

#include "base/Resources.h"
#include "hibit/Ramps.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

// Writes a one-frame idle animation of `rows` for `sprite`.
void writeIdle(const std::filesystem::path& folder, const std::string& sprite, const std::vector<std::string>& rows) {
    // The size line is taken from the first row, so there must be at least one row and all must be
    // equally wide. The anchor is the bottom centre: six rows of five give size 5 6 and anchor 2
    // 6.
    std::ofstream file(folder / (sprite + ".idle.txt"));
    const std::size_t width = rows.front().size();
    file << "name " << sprite << ".idle\nsize " << width << " " << rows.size() << "\nframes 1\ndurations 1\nanchor "
         << width / 2 << " " << rows.size() << "\nalpha 1\n\nframe 0\nmode shade\ndx 0\ndy 0\n";
    for (const auto& row : rows) {
        file << row << "\n";
    }
}

// A block of body pixels from art column `left`, `width` wide and `height`
// tall, in a frame `frameWidth` wide; `eyes` columns of the top row are eyes.
std::vector<std::string> block(int frameWidth, int left, int width, int height, std::pair<int, int> eyes = {-1, -1}) {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row(static_cast<std::size_t>(frameWidth), '.');
        for (int x = left; x < left + width; ++x) {
            // Eye columns are counted from the frame's left edge, not the block's, and both ends
            // are included; the default of -1 matches no column. The block must fit, left + width
            // within frameWidth, or this writes past the end of the row.
            row[static_cast<std::size_t>(x)] = y == 0 && x >= eyes.first && x <= eyes.second ? 'K' : 'N';
        }
        rows.push_back(row);
    }
    return rows;
}

struct ArtFixture : ::testing::Test {
    testing::TempFolder folder;
};

TEST(PanelArtBundledTest, PortraitIsTheVisibleCropOfTheIdleFrameWithItsGlowCut) {
    ArtLibrary library(resourceRoot() / "Art");
    PanelArt art(library);
    const BakedFrameRef frame = library.frame("mage", "idle", 0);
    const auto bounds = frame->pixels.opaqueBounds();
    ASSERT_TRUE(bounds);
    const Portrait portrait = art.portrait("mage");
    EXPECT_EQ(portrait.image->width(), bounds->width);
    EXPECT_EQ(portrait.image->height(), bounds->height);
    // Ties down where the crop starts, which the two sizes alone would not.
    EXPECT_EQ(portrait.image->pixel(0, 0), frame->image->pixel(bounds->x, bounds->y));
    EXPECT_EQ(portrait.glowPadding, 4);
    if (frame->glow) {
        ASSERT_TRUE(portrait.glow);
        // The glow reaches 4 past the picture on both sides, hence 8 more columns, but the crop
        // stops at the glow picture's edge: bounds 20 wide at x = 3 take 28 columns, or 27 if the
        // glow is 30 wide.
        EXPECT_EQ(portrait.glow->width(), std::min(bounds->width + 8, frame->glow->width() - bounds->x));
    }

    // The bust keeps the top 16 rows of a taller figure, its glow 16 + 8.
    const Portrait whole = art.hero(HeroClass::mage, {}, nullptr);
    // On a figure of 16 rows or fewer, the checks on the bust below would not show that anything
    // was cut.
    ASSERT_GT(whole.image->height(), PanelArt::bustRows);
    const Portrait bust = art.bust(HeroClass::mage, {}, nullptr);
    EXPECT_EQ(bust.image->height(), 16);
    EXPECT_EQ(bust.image->width(), whole.image->width());
    if (bust.glow) {
        EXPECT_EQ(bust.glow->height(), 24);
    }
}

TEST(PanelArtBundledTest, BossHeadsAndTheStar) {
    ArtLibrary library(resourceRoot() / "Art");
    PanelArt art(library);
    for (BossKind kind : allCases<BossKind>()) {
        const Portrait whole = art.boss(kind);
        const PixelRect head = art.headRect(kind);
        EXPECT_GE(head.x, 0);
        EXPECT_LE(head.x + head.width, whole.image->width());
        EXPECT_LE(head.width, PanelArt::bossHeadSize);
        const Portrait cut = art.bossHead(kind);
        EXPECT_EQ(cut.image->width(), head.width) << static_cast<int>(kind);
        EXPECT_EQ(cut.image->height(), head.height);
        EXPECT_EQ(art.bossHead(kind).image, cut.image);  // kept
    }
    const Portrait octopus = art.boss(BossKind::undertow);
    // The box starts at 8, 2 and is 24 square, cut short where the portrait ends: a portrait 28
    // wide would leave 20 columns.
    const PixelRect expected{8, 2, std::min(24, octopus.image->width() - 8), std::min(24, octopus.image->height() - 2)};
    EXPECT_EQ(art.headRect(BossKind::undertow), expected);
    ASSERT_TRUE(art.star());
    EXPECT_EQ(art.star(), art.star());
}

TEST_F(ArtFixture, OneLookPerSpriteIsKeptAndAskingAgainServesIt) {
    ArtLibrary library(resourceRoot() / "Art");
    PanelArt art(library);
    const ArtRemap mageDefault = HeroLook::remap(HeroClass::mage, {}, nullptr);
    ArtRemap other = mageDefault;
    // Every material of the robe in another named ramp.
    const auto& named = Ramps::named();
    ASSERT_GE(named.size(), 2u);
    // Takes the first named ramp, or the second when the first is already in place, so the two
    // looks are sure to differ. That is why at least two ramps are needed.
    other['N'] = other.count('N') && other['N'] == named.begin()->second ? std::next(named.begin())->second
                                                                         : named.begin()->second;

    const Portrait first = art.portrait("mage", mageDefault);
    EXPECT_EQ(art.portrait("mage", mageDefault).image, first.image);  // no second crop
    {
        const Portrait second = art.portrait("mage", other);
        EXPECT_NE(second.image, first.image);
        // Two looks have been asked for and one is held, so the second has replaced the first.
        EXPECT_EQ(art.cachedLooks("mage"), 1u);
        // Returning to the default look has to crop again, as its entry was replaced: the pointer
        // is new while the pixels are equal.
        const Portrait again = art.portrait("mage", mageDefault);
        EXPECT_NE(again.image, first.image);  // cropped anew
        EXPECT_EQ(*again.image, *first.image);
        EXPECT_EQ(art.portrait("mage", mageDefault).image, again.image);
    }
    // Other sprites keep their own entries.
    art.portrait("rat");
    EXPECT_EQ(art.cachedLooks("rat"), 1u);
    EXPECT_EQ(art.cachedLooks("mage"), 1u);
}

TEST_F(ArtFixture, AnInvisibleFrameGivesTheWholeFrameAndShortFiguresKeepAllTheirRows) {
    // All dots, so nothing in the frame is opaque and there are no bounds to crop to.
    writeIdle(folder.path(), "ghostly", std::vector<std::string>(6, std::string(5, '.')));
    writeIdle(folder.path(), "warrior", block(20, 2, 10, 12));
    ArtLibrary library(folder.path());
    PanelArt art(library);
    const Portrait ghostly = art.portrait("ghostly");
    EXPECT_EQ(ghostly.image->width(), 7);  // 5 + the outline's two columns
    EXPECT_EQ(ghostly.image->height(), 8);
    const Portrait bust = art.bust(HeroClass::warrior, {}, nullptr);
    EXPECT_EQ(bust.image->height(), 14);  // 12 rows and the outline, under 16
}

TEST_F(ArtFixture, TheTowersHeadIsCentredOnItsEyes) {
    // Body from art column 3 (baked 4; the outline makes the crop start at 3),
    // 38 columns wide; eyes in art columns 25 to 28: portrait columns 23 to 26.
    writeIdle(folder.path(), "tower", block(44, 3, 38, 30, {25, 28}));
    ArtLibrary library(folder.path());
    PanelArt art(library);
    ASSERT_EQ(art.towerEyeColumns(), (std::pair{23, 26}));
    // The middle of the eyes is (23 + 26) / 2 = 24 in whole numbers, and half the box's 24 columns
    // back from there is 12.
    EXPECT_EQ(art.headRect(BossKind::walkingTower), (PixelRect{12, 0, 24, 24}));

    // Eyes near the left edge push the box off the figure: it is clamped to 0.
    testing::TempFolder other;
    writeIdle(other.path(), "tower", block(44, 3, 28, 30, {9, 12}));
    ArtLibrary library2(other.path());
    PanelArt art2(library2);
    EXPECT_EQ(art2.towerEyeColumns(), (std::pair{7, 10}));
    // Here the sum is (7 + 10) / 2 - 12 = -4, which is held at 0.
    EXPECT_EQ(art2.headRect(BossKind::walkingTower), (PixelRect{0, 0, 24, 24}));

    // No eye letters: centred on the whole width.
    testing::TempFolder plain;
    writeIdle(plain.path(), "tower", block(44, 3, 38, 30));
    ArtLibrary library3(plain.path());
    PanelArt art3(library3);
    EXPECT_FALSE(art3.towerEyeColumns());
    EXPECT_EQ(art3.headRect(BossKind::walkingTower).x, 7);  // (0 + 39) / 2 - 12 on a 40-wide figure
}

TEST(PanelArtStaticTest, WholeScaleIsOneOrTwo) {
    struct Case {
        int width, height;
        PanelSize box;
        int expected;
    };
    // Scale 2 needs both doubled sides to fit, and an exact fit counts: 10 by 12 doubled is 20 by
    // 24, which fits 24 by 24. A box 19 wide falls back to 1, as do a sprite without width, a box
    // side that is not a number and a sprite too large even at 1. A huge box still gives no more
    // than 2.
    const std::vector<Case> cases{{0, 5, {100, 100}, 1},     {10, 10, {25, 25}, 2},          {10, 10, {19, 40}, 1},
                                  {10, 10, {1000, 1000}, 2}, {10, 12, {24, 24}, 2},          {10, 12, {18, 18}, 1},
                                  {30, 30, {24, 24}, 1},     {10, 10, {std::nan(""), 40}, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(PanelArt::wholeScale(c.width, c.height, c.box), c.expected) << c.width << "x" << c.height;
    }
}

TEST(PanelArtStaticTest, RequiredFilesNameEveryCroppedSpriteOnce) {
    const auto& files = PanelArt::requiredFiles();
    EXPECT_EQ(files.size(), 48u);
    // A set drops repeats, so an equal size means that no name appears twice.
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()).size(), 48u);
    const auto has = [&](const std::string& name) {
        return std::find(files.begin(), files.end(), name) != files.end();
    };
    EXPECT_TRUE(has("mimic.idle"));
    EXPECT_TRUE(has("lich.idle"));
    EXPECT_FALSE(has("roachling.idle"));
    EXPECT_FALSE(has("broodBeetle.idle"));
    EXPECT_EQ(files.front(), "warrior.idle");
    EXPECT_EQ(files[30], "sword.idle");  // 5 heroes, 6 bosses, 19 monsters, then the weapons
    // With 30 names before the sword, 18 run from it to the duck.
    EXPECT_EQ(files.back(), "duck.idle");
    // Every one of them is in the shipped art.
    ArtLibrary library(resourceRoot() / "Art");
    // A failed expectation does not end the loop, so one run names every file that is absent.
    for (const auto& name : files) {
        EXPECT_TRUE(library.files().count(name)) << name;
    }
}

}  // namespace
}  // namespace kestrovan
