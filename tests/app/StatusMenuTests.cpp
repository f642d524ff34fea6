/*
 * Checks how a status icon is cut out of a sprite and how the status menu is put together. A cut
 * names a sprite, an animation, a half-open range of rows and columns and the keys to leave out;
 * mask() applies it to a frame and trims the result to its ink. The menu turns that mask into a
 * small picture or a magnified preview, so the later tests take masks, made by hand or from the
 * bundled art, as their input. The item list is tested on its own, from the pause state, a message
 * and a number of extras.
 */
#include "app/StatusIconArt.h"
#include "app/StatusMenu.h"
#include "raster/Png.h"
#include "support/TempFolder.h"
#include "text/UIText.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kestrovan {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StatusMenu and outside the anonymous one below. Without it a failed comparison of items would
// not print in readable form.
void PrintTo(const StatusMenu::Item& item, std::ostream* os) {
    // Indexed by the value of the action, so the names must keep the order of the enum, and a new
    // action needs a name here before it is printed.
    static constexpr const char* actions[] = {"openPanel", "pause", "settings", "quit"};
    if (const auto* entry = std::get_if<StatusMenu::Item::Entry>(&item.row)) {
        *os << "entry(" << entry->key << ", " << actions[static_cast<int>(entry->action)] << ", '"
            << entry->keyEquivalent << "')";
    } else if (const auto* extra = std::get_if<StatusMenu::Item::Extra>(&item.row)) {
        *os << "extra(" << extra->index << ")";
    } else if (const auto* message = std::get_if<StatusMenu::Item::Message>(&item.row)) {
        *os << "message(" << message->text << ")";
    } else {
        *os << "separator";
    }
}

namespace {

// A mask drawn as text: "#" is ink.
std::vector<std::string> drawn(const StatusIconMask& mask) {
    // An empty mask gives an empty list, which is what the cases that expect {} compare with.
    std::vector<std::string> out;
    for (const auto& line : mask) {
        std::string text;
        for (bool ink : line) {
            text += ink ? '#' : '.';
        }
        out.push_back(text);
    }
    return out;
}

// The rows may differ in length, which one of the cases below relies on.
ArtAnimation oneFrame(std::vector<std::string> rows) {
    ArtAnimation animation;
    ArtFrame frame;
    frame.rows = std::move(rows);
    animation.frames.push_back(std::move(frame));
    return animation;
}

TEST(StatusIcon, CutsTheTableRectangles) {
    struct Row {
        StatusIcon icon;
        std::string_view sprite, animation;
        int firstRow, lastRow, firstColumn, lastColumn;
        std::string_view clear;
    };
    // First and last row and column, both taken.
    const std::vector<Row> table{
        {StatusIcon::warrior, "warrior", "idle", 12, 23, 11, 24, "EeSsr"},
        {StatusIcon::mage, "mage", "idle", 12, 23, 11, 24, "EeYy"},
        {StatusIcon::cleric, "cleric", "attack", 10, 21, 12, 26, "Ee"},
        {StatusIcon::sword, "sword", "idle", 0, 15, 0, 15, "a"},
    };
    // Each icon must have a row, so a new icon fails here until its cut is added to the table.
    ASSERT_EQ(table.size(), caseCount<StatusIcon>());
    for (const Row& row : table) {
        SCOPED_TRACE(rawValue(row.icon));
        // The table gives the last row and column themselves, while a cut ends one past them: rows
        // 12 to 23 become {12, 24}, which is 12 rows.
        EXPECT_EQ(cut(row.icon), (StatusIconCut{row.sprite,
                                                row.animation,
                                                {row.firstRow, row.lastRow + 1},
                                                {row.firstColumn, row.lastColumn + 1},
                                                row.clear}));
    }
}

TEST(StatusIcon, MaskIsTheInkTrimmedToItsBoundingBox) {
    // Rows 1 to 4 and columns 1 to 5, leaving out "c".
    const StatusIconCut small{"x", "idle", {1, 5}, {1, 6}, "c"};
    struct Case {
        std::string name;
        ArtAnimation animation;
        // In the first case the cut leaves "..R.." and ".R.R." of the two middle rows, and the ink
        // outside it is dropped. Ink then lies in columns 2 to 4, so the result is ".#." over
        // "#.#". In the second the ink sits in rows 1 and 3, and the blank row between them stays
        // because only the edges are trimmed.
        std::vector<std::string> expected;
    };
    // clang-format off
    const std::vector<Case> cases{
        {"ink outside the cut is not taken; blank rows and columns go",
         oneFrame({"RRRRRRR",
                   "R......",
                   "R..R...",
                   "R.R.R..",
                   "R......",
                   "RRRRRRR"}),
         {".#.",
          "#.#"}},
        {"cleared keys are no ink; blank rows inside the ink stay",
         oneFrame({".......",
                   ".cRc...",
                   ".c.c...",
                   "...Rcc.",
                   ".......",
                   "......."}),
         {"#.",
          "..",
          ".#"}},
        {"a frame smaller than the cut is blank beyond its edges",
         oneFrame({"......",
                   ".....R",
                   "...",
                   "..RR"}),
         {"...#",
          "....",
          "##.."}},
        {"only cleared keys: empty", oneFrame({".......", ".ccc...", ".c.c..."}), {}},
        {"no ink at all: empty", oneFrame({".......", ".......", ".......", "......."}), {}},
        {"no frames: empty", ArtAnimation{}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drawn(mask(small, c.animation)), c.expected);
    }
}

TEST(StatusIcon, MasksFromTheShippedArt) {
    ArtLibrary library(ArtLibrary::bundledDirectory());
    // The sword is the whole frame minus its "." and "a" pixels, trimmed.
    EXPECT_EQ(drawn(mask(StatusIcon::sword, library)), (std::vector<std::string>{
                                                           ".............##",
                                                           "...........###.",
                                                           "..........###..",
                                                           ".........###...",
                                                           "........###....",
                                                           ".......###.....",
                                                           "......###......",
                                                           ".....###.......",
                                                           "....###........",
                                                           ".#####.........",
                                                           "#####..........",
                                                           "#####..........",
                                                           "######.........",
                                                           "######.........",
                                                           "#####..........",
                                                       }));
    for (StatusIcon hero : {StatusIcon::warrior, StatusIcon::mage, StatusIcon::cleric}) {
        SCOPED_TRACE(rawValue(hero));
        const StatusIconMask m = mask(hero, library);
        // The width is read from the first row below, which an empty mask does not have.
        ASSERT_FALSE(m.empty());
        EXPECT_LE(m.size(), 12u);
        // Trimming can only make a mask smaller than its cut: 12 rows for each hero, and 14
        // columns, or 15 for the cleric's columns 12 to 26. These are upper limits, so a redrawn
        // sprite may come out smaller.
        EXPECT_LE(m.front().size(), hero == StatusIcon::cleric ? 15u : 14u);
    }
    // A sprite that cannot be loaded is replaced by a silhouette, whose mask might pass the size
    // checks above. The list of failures shows that the real art was used.
    EXPECT_TRUE(library.failures().empty());
}

TEST(StatusIcon, MissingSpriteGivesTheSilhouettesPicture) {
    // A library without a folder has no sprite to give. The log function drops its records to keep
    // the test's output quiet.
    ArtLibrary library(std::nullopt, [](const LogRecord&) {});
    const StatusIconMask m = mask(StatusIcon::sword, library);
    EXPECT_FALSE(m.empty());
    // The silhouette goes through the sword's own cut like any other frame, so the two masks must
    // be equal.
    EXPECT_EQ(m, mask(cut(StatusIcon::sword), ArtLibrary::silhouette().animation));
}

TEST(StatusMenu, ImageIsOnePixelAPointWithOpaqueInk) {
    const StatusIconMask m{{true, false, false}, {false, false, true}};
    const auto image = StatusMenu::image(m);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width(), 3);
    ASSERT_EQ(image->height(), 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const bool ink = m[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            // Ink is opaque black and the rest is black with no opacity, so the shape lies in the
            // alpha channel alone.
            EXPECT_EQ(image->pixel(x, y), (raster::Pixel{0, 0, 0, static_cast<std::uint8_t>(ink ? 255 : 0)}))
                << x << "," << y;
        }
    }
    // A mask without rows has no size to draw, and the answer is a null picture and not an empty
    // one.
    EXPECT_EQ(StatusMenu::image({}), nullptr);
}

// The preview: each ink pixel an 8 x 8 square after a 2-pixel margin, white
// on dark grey at the left, black on light grey at the right; the file holds
// the same picture, and an unwritable place says so.
TEST(StatusMenu, PreviewShowsTheMaskMagnifiedOnDarkAndLight) {
    const StatusIconMask m{{true, false, false}, {false, false, true}};
    const auto image = StatusMenu::preview(m);
    ASSERT_NE(image, nullptr);
    // Each half is three squares of 8 and two margins of 2, so 28 pixels wide, and the whole
    // picture is 56 by 20.
    ASSERT_EQ(image->width(), 2 * (3 * 8 + 4));
    ASSERT_EQ(image->height(), 2 * 8 + 4);
    const auto grey = [](std::uint8_t v) { return raster::Pixel{v, v, v, 255}; };
    for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) {
            const int half = x / 28;
            // At x = 45 the half is 1 and the place within it 17, so the column is (17 - 2) / 8 =
            // 1. In the margins the result means nothing: 26 would give column 3, which the mask
            // does not have.
            const int column = (x % 28 - 2) / 8;
            const int row = (y - 2) / 8;
            // The margin tests must come before the lookup. They cut the expression short for
            // pixels whose row or column would lie outside the mask.
            const bool ink = x % 28 >= 2 && x % 28 < 26 && y >= 2 && y < 18 &&
                             m[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            const raster::Pixel expected = half == 0 ? grey(ink ? 255 : 31) : grey(ink ? 0 : 235);
            ASSERT_EQ(image->pixel(x, y), expected) << x << "," << y;
        }
    }
    EXPECT_EQ(StatusMenu::preview({}), nullptr);

    const testing::TempFolder folder;
    ArtLibrary library(ArtLibrary::bundledDirectory());
    const auto file = folder.path() / "mage.png";
    // The file is read back below, so the test ends here if it was not written.
    ASSERT_TRUE(StatusMenu::writePreview(StatusIcon::mage, library, file));
    const raster::DecodedPng read = raster::decodePng(testing::readText(file), 1 << 20);
    ASSERT_NE(read.image, nullptr) << read.error;
    const StatusIconMask mage = mask(StatusIcon::mage, library);
    // The size follows the trimmed mask and not the cut. A mask as large as the mage's cut, 14 by
    // 12, would give 232 by 100 pixels.
    EXPECT_EQ(read.image->width(), 2 * (static_cast<int>(mage.front().size()) * 8 + 4));
    EXPECT_EQ(read.image->height(), static_cast<int>(mage.size()) * 8 + 4);
    EXPECT_EQ(read.image->bytes(), StatusMenu::preview(mage)->bytes());
    // The folder "missing" was never made, and the writer reports failure instead of creating it.
    EXPECT_FALSE(StatusMenu::writePreview(StatusIcon::mage, library, folder.path() / "missing" / "mage.png"));
}

TEST(StatusMenu, ItemsFollowPauseMessageAndExtras) {
    using Item = StatusMenu::Item;
    using Action = Item::Action;
    namespace Key = UIText::Key;
    const Item open = Item::entry(Key::menuOpenPanel, Action::openPanel);
    const Item pause = Item::entry(Key::menuPause, Action::pause);
    // Resuming uses the same action as pausing, and only the title's key differs. Whoever handles
    // the action has to know the current state.
    const Item resume = Item::entry(Key::menuResume, Action::pause);
    const Item settings = Item::entry(Key::menuSettings, Action::settings, ",");
    const Item quit = Item::entry(Key::menuQuit, Action::quit, "q");
    const Item separator = Item::separator();

    struct Case {
        bool paused;
        std::optional<std::string> message;
        std::size_t extras;
        std::vector<Item> expected;
    };
    // The first three items and the last are fixed in place. Extras follow the settings directly,
    // numbered from 0, without a separator of their own. A message stands between two separators,
    // so with two extras and a message the list has nine items, and without either it has five.
    const std::vector<Case> cases{
        {false, std::nullopt, 0, {open, pause, settings, separator, quit}},
        {true, std::nullopt, 0, {open, resume, settings, separator, quit}},
        {false,
         "Saving failed",
         0,
         {open, pause, settings, separator, Item::message("Saving failed"), separator, quit}},
        {true, std::nullopt, 1, {open, resume, settings, Item::extra(0), separator, quit}},
        {false,
         "Saving failed",
         2,
         {open, pause, settings, Item::extra(0), Item::extra(1), separator, Item::message("Saving failed"), separator,
          quit}},
    };
    for (const Case& c : cases) {
        // Names the inputs of the failing case, since the compared lists alone do not tell which
        // one it was.
        SCOPED_TRACE(::testing::Message()
                     << "paused " << c.paused << ", message " << c.message.value_or("none") << ", extras " << c.extras);
        EXPECT_EQ(StatusMenu::items(c.paused, c.message, c.extras), c.expected);
    }
}

}  // namespace
}  // namespace kestrovan
