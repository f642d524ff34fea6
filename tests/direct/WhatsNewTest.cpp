/*
 * Runs WhatsNew against in-memory defaults, with the notes and the window replaced by lambdas, so
 * each case can compare what was stored with what was shown. A call to afterGameStarted compares
 * the running build with the stored one, opens a window for a newer build that has notes, and
 * moves the stored number forward. The second test covers the input side: text from the info
 * dictionary becomes an optional build number, and fromInfo falls back to placeholders when keys
 * are absent.
 */
#include "base/JsonCodec.h"
#include "direct/WhatsNew.h"
#include "platform/MemoryUserDefaults.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

struct Shown {
    std::string version;
    std::vector<ReleaseNotes::Block> blocks;
};

TEST(WhatsNew, ShowsNotesOnceAfterAnUpdate) {
    struct Case {
        const char* name;
        std::optional<DefaultsValue> stored;
        std::optional<std::int64_t> build;
        std::optional<std::string> notes;
        std::optional<std::int64_t> storedAfter;
        std::size_t blocksShown;  // 0: no window
    };
    const std::string twoBlocks = "# Better\n- one\n";
    // A window needs a whole stored number below the running build and notes that yield blocks.
    // Text "41" and 41.5 count as no earlier build, so 42 is stored silently, while 41.0 reads as
    // 41 and shows the notes. Storage never moves back: 43 stays 43 when build 42 runs, and
    // without a build nothing is written.
    const std::vector<Case> cases{
        {"no build", std::int64_t{41}, std::nullopt, twoBlocks, 41, 0},
        {"first launch", std::nullopt, 42, twoBlocks, 42, 0},
        {"stored value not a whole number", std::string("41"), 42, twoBlocks, 42, 0},
        {"stored fraction", 41.5, 42, twoBlocks, 42, 0},
        {"stored whole double", 41.0, 42, twoBlocks, 42, 2},
        {"update", std::int64_t{41}, 42, twoBlocks, 42, 2},
        {"update without notes", std::int64_t{41}, 42, std::nullopt, 42, 0},
        {"update with empty notes", std::int64_t{41}, 42, std::string("\n\n"), 42, 0},
        {"same build", std::int64_t{42}, 42, twoBlocks, 42, 0},
        {"older build after newer", std::int64_t{43}, 42, twoBlocks, 43, 0},
    };
    for (const auto& c : cases) {
        auto defaults = std::make_shared<MemoryUserDefaults>();
        // Leaving the key unset is how a first launch is represented.
        if (c.stored) {
            defaults->set(WhatsNew::lastBuildKey, *c.stored);
        }
        std::vector<Shown> shown;
        // The lambdas capture the case and the list by reference, so both must outlive whatsNew;
        // all three end with the same loop pass.
        WhatsNew whatsNew{defaults, c.build, "1.4", [&] { return c.notes; },
                          [&](const std::string& version, const std::vector<ReleaseNotes::Block>& blocks) {
                              shown.push_back({version, blocks});
                          }};
        whatsNew.afterGameStarted();
        // Storing doesn't depend on a window: an update with missing or blank notes still moves 41
        // to 42.
        EXPECT_EQ(defaults->integer(WhatsNew::lastBuildKey), c.storedAfter) << c.name;
        ASSERT_EQ(shown.size(), c.blocksShown == 0 ? 0U : 1U) << c.name;
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].version, "1.4");
            EXPECT_EQ(shown[0].blocks.size(), c.blocksShown);
        }
        // The next launch of the same build shows nothing.
        shown.clear();
        whatsNew.afterGameStarted();
        EXPECT_TRUE(shown.empty()) << c.name;
    }
}

TEST(WhatsNew, ReadsTheBuildAndVersionFromTheInfo) {
    // The whole text must be a decimal integer with an optional sign, so a leading space or a
    // trailing ".2" gives no build. Values past the 64-bit range are rejected, not clamped:
    // 9223372036854775807 parses, one more does not.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> builds{
        {"42", 42},
        {"+7", 7},
        {"-3", -3},
        {"", std::nullopt},
        {"4.2", std::nullopt},
        {"0x10", std::nullopt},
        {" 4", std::nullopt},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775808", INT64_MIN},
    };
    for (const auto& [text, build] : builds) {
        EXPECT_EQ(WhatsNew::parseBuild(text), build) << text;
    }
    const WhatsNew fromEmpty = WhatsNew::fromInfo(Json::object(), nullptr);
    EXPECT_EQ(fromEmpty.version, "?");
    EXPECT_EQ(fromEmpty.build, std::nullopt);
    const WhatsNew shipped =
        WhatsNew::fromInfo(Json{{"CFBundleVersion", "12"}, {"CFBundleShortVersionString", "0.3"}}, nullptr);
    EXPECT_EQ(shipped.build, 12);
    EXPECT_EQ(shipped.version, "0.3");
    // The shipped notes read as at least one block.
    const auto notes = shipped.notes();
    // Stops the test here when there are no notes, since dereferencing an empty optional below
    // would be undefined.
    ASSERT_TRUE(notes);
    EXPECT_FALSE(ReleaseNotes::blocks(*notes).empty());
}

}  // namespace
}  // namespace kestrovan
