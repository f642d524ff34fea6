/*
 * Checks what the program decides before a game starts: the self-check of an installation, the
 * choice of mode from the command line, and the name of the running instance for a display. The
 * self-check tests copy the shipped resources to a temporary folder, damage one part and compare
 * the exact diagnostics, the verdict and the exit status. Anything a machine could vary, such as
 * fonts and bake times, goes through hooks that the tests replace. The entry tests call plain
 * functions on arguments or a display name.
 */
#include "app/ProgramEntry.h"
#include "app/SelfCheck.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

using testing::TempFolder;

// A copy of the shipped resources with the edition's bundle beside them, and
// hooks that pass: each case breaks one thing.
struct Installed {
    // Owns the copied files, so the paths in hooks hold only as long as this object lives.
    TempFolder folder;
    SelfCheckHooks hooks;

    Installed() {
        const auto root = folder.path() / "resources";
        // The cases delete files, so they work on a copy and leave the shipped resources alone.
        std::filesystem::copy(KESTROVAN_RESOURCE_DIR, root, std::filesystem::copy_options::recursive);
        // An empty folder is enough, because the hooks below answer for what the bundle should
        // contain.
        std::filesystem::create_directory(root / editionBundleName);
        hooks.resources = root;
        hooks.arguments = {"kestrovan", "--self-check"};
        hooks.fontsAvailable = [] { return true; };
        hooks.requiredArtFiles = {"mage.idle", "rat.idle"};
        hooks.editionCatalogPresent = [](const std::filesystem::path& bundle) {
            return bundle.filename() == editionBundleName;
        };
        hooks.editionFailures = [](const std::vector<std::string>&) { return std::vector<std::string>{}; };
        // In seconds: 0.0123 is printed as 12.3 ms and stays under the limit of 30.
        hooks.measureRebake = [](const std::filesystem::path&) { return 0.0123; };
    }

    // run() fills this by position, so the order of the members matters: err and out are both
    // strings, and swapping them would still compile.
    struct Result {
        int status;
        std::string err;
        std::string out;
    };
    // Keeps the two streams apart: diagnostics go to err, and the single word ok or fail goes to
    // out.
    Result run() const {
        std::ostringstream err;
        std::ostringstream out;
        const int status = runSelfCheck(hooks, err, out);
        return {status, err.str(), out.str()};
    }
};

TEST(SelfCheck, ASoundInstallPrintsOnlyTheRebakeLineAndOk) {
    const Installed installed;
    const auto result = installed.run();
    EXPECT_EQ(result.err, "rebake mage 12.3 ms (limit 30)\n");
    EXPECT_EQ(result.out, "ok\n");
    EXPECT_EQ(result.status, 0);
}

// The text and art lines come before the re-bake line, the palette, time zone and edition lines
// after it. A missing catalog or font writes no line of its own, so there only the word fail and
// the status tell of it. A re-bake of 0.03 s prints 30.0 ms and fails, which means the time must
// be below the limit and not just reach it; a time that is not a number fails as well.
TEST(SelfCheck, EachBrokenPartWritesItsLinesAndFails) {
    const std::string rebake = "rebake mage 12.3 ms (limit 30)\n";
    const struct {
        const char* name;
        std::function<void(Installed&)> breakIt;
        std::string err;
    } cases[] = {
        {"backdrop palettes removed",
         [](Installed& i) { std::filesystem::remove(i.hooks.resources / "Art" / "backdrops.json"); },
         rebake + "backdrop palettes: missing or refused\n"},
        // Without the sky every land palette is refused too.
        {"sky palettes removed", [](Installed& i) { std::filesystem::remove(i.hooks.resources / "Art" / "sky.json"); },
         rebake + "sky palettes: missing\nbackdrop palettes: missing or refused\n"},
        {"time-zone table removed", [](Installed& i) { std::filesystem::remove(i.hooks.resources / "zones.json"); },
         rebake + "time zone table: missing\n"},
        {"edition bundle missing",
         [](Installed& i) { std::filesystem::remove_all(i.hooks.resources / editionBundleName); },
         "text: Kestrovan_KestrovanDirect.bundle is missing\n" + rebake},
        {"interface catalog missing",
         [](Installed& i) { std::filesystem::remove(i.hooks.resources / "catalogs" / "ui.en.json"); }, rebake},
        {"game catalog missing",
         [](Installed& i) { std::filesystem::remove(i.hooks.resources / "catalogs" / "game.en.json"); }, rebake},
        {"edition catalog missing",
         [](Installed& i) { i.hooks.editionCatalogPresent = [](const std::filesystem::path&) { return false; }; },
         rebake},
        {"a required art file absent",
         [](Installed& i) {
             // Required names carry no extension; the file on disk is the name with .txt added.
             // The second name never had a file, and the two lines follow the order of the list.
             std::filesystem::remove(i.hooks.resources / "Art" / "rat.idle.txt");
             i.hooks.requiredArtFiles.push_back("nothing.idle");
         },
         "art rat.idle: missing\nart nothing.idle: missing\n" + rebake},
        {"fonts missing", [](Installed& i) { i.hooks.fontsAvailable = [] { return false; }; }, rebake},
        {"re-bake at the limit",
         [](Installed& i) { i.hooks.measureRebake = [](const std::filesystem::path&) { return 0.03; }; },
         "rebake mage 30.0 ms (limit 30)\n"},
        {"re-bake not a number",
         [](Installed& i) { i.hooks.measureRebake = [](const std::filesystem::path&) { return std::nan(""); }; },
         "rebake mage nan ms (limit 30)\n"},
        {"two edition failures",
         [](Installed& i) {
             // The edition's check gets the program's own arguments, and each string it returns
             // becomes one line starting with "edition: ".
             i.hooks.editionFailures = [](const std::vector<std::string>& arguments) {
                 EXPECT_EQ(arguments.back(), "--self-check");
                 return std::vector<std::string>{"feed address missing", "public key missing"};
             };
         },
         rebake + "edition: feed address missing\nedition: public key missing\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that one case's damage does not reach the next.
        Installed installed;
        c.breakIt(installed);
        const auto result = installed.run();
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "fail\n");
        EXPECT_EQ(result.status, 1);
    }
}

// The hook is called three times, in the order 50 ms, 20 ms and not a number. The smallest real
// time, 20.0 ms, is printed and passes, so neither one slow run nor one unusable result fails the
// check.
TEST(SelfCheck, TheBestOfThreeRebakesCounts) {
    Installed installed;
    std::vector<double> times{0.05, 0.02, std::nan("")};
    installed.hooks.measureRebake = [&](const std::filesystem::path& art) {
        // The hook is given the Art folder, not the root of the resources.
        EXPECT_EQ(art, installed.hooks.resources / "Art");
        const double t = times.front();
        times.erase(times.begin());
        return t;
    };
    const auto result = installed.run();
    EXPECT_EQ(result.err, "rebake mage 20.0 ms (limit 30)\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(times.empty());
}

// Runs the real measurement instead of a hook. It asks only for a finite time above zero and sets
// no limit, so that a slow machine does not fail the test.
TEST(SelfCheck, TheSceneMeasuresARealRebake) {
    const double seconds = measureMageRebake(std::filesystem::path(KESTROVAN_RESOURCE_DIR) / "Art");
    EXPECT_TRUE(std::isfinite(seconds));
    EXPECT_GT(seconds, 0);
}

// A malformed stage option stops the program even when --self-check is also given, and so does a
// valid one combined with --seed-history. The refusal is compared word for word and is empty in
// the modes that go on.
TEST(ProgramEntry, StageOptionRefusalsComeBeforeEverythingElse) {
    using Mode = EntryDecision::Mode;
    // One text serves both malformed forms below: the value joined with an equals sign, and a
    // stage below 1.
    const std::string malformed =
        "kestrovan: --debug-stage needs one stage number of 1 or more, spelled exactly --debug-stage 15 (not "
        "--debug-stage=15 or another spelling). Nothing was started and the save was not touched.\n";
    const struct {
        std::vector<std::string> arguments;
        Mode mode;
        std::string refusal;
    } cases[] = {
        {{"kestrovan"}, Mode::application, ""},
        {{"kestrovan", "--debug-stage", "15"}, Mode::application, ""},
        {{"kestrovan", "--self-check"}, Mode::selfCheck, ""},
        {{"kestrovan", "--self-check", "--expect", "production"}, Mode::selfCheck, ""},
        {{"kestrovan", "--debug-stage=15"}, Mode::stop, malformed},
        {{"kestrovan", "--debug-stage", "0", "--self-check"}, Mode::stop, malformed},
        {{"kestrovan", "--debug-stage", "12", "--seed-history"},
         Mode::stop,
         "kestrovan: --debug-stage cannot run with --seed-history, which writes the save. Nothing was started and "
         "the save was not touched.\n"},
    };
    for (const auto& c : cases) {
        // The last argument names the case in a failure message.
        SCOPED_TRACE(c.arguments.back());
        const EntryDecision decision = decideEntry(c.arguments);
        EXPECT_EQ(decision.mode, c.mode);
        EXPECT_EQ(decision.refusal, c.refusal);
    }
}

// An empty display adds no suffix. Otherwise colons and slashes turn into underscores while dots
// stay, so ":1.0" gives "_1.0". The whole display goes into the name, which keeps :0 and :10
// apart.
TEST(ProgramEntry, EachDisplayHasItsOwnRunningGame) {
    EXPECT_EQ(instanceName(""), "kestrovan");
    EXPECT_EQ(instanceName(":0"), "kestrovan-display_0");
    EXPECT_EQ(instanceName(":1.0"), "kestrovan-display_1.0");
    EXPECT_EQ(instanceName("host/unix:12"), "kestrovan-displayhost_unix_12");
    EXPECT_NE(instanceName(":0"), instanceName(":10"));
}

}  // namespace
}  // namespace kestrovan
