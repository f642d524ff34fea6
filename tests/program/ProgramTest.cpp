#include "desktop/x11/XvfbSession.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Outcome {
    int status = -1;  // the exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs `arguments` to its end with standard output and error caught in `folder`.
Outcome runCaught(const std::vector<std::string>& arguments, const fs::path& folder) {
    const std::string outFile = (folder / "stdout").string();
    const std::string errFile = (folder / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = testing::spawn(arguments, &actions);
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        outcome.status = WEXITSTATUS(status);
    }
    outcome.out = readFile(outFile);
    outcome.err = readFile(errFile);
    return outcome;
}

// The program installed into a scratch prefix, run with a private home and
// no display.
class InstalledProgram : public ::testing::Test {
protected:
    void SetUp() override {
        prefix_ = folder_.path() / "prefix";
        home_ = folder_.path() / "home";
        fs::create_directories(home_);
        // A session's runtime folder, as a desktop login gives one.
        const fs::path runtime = folder_.path() / "runtime";
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        const Outcome installed = runCaught(
            {KESTROVAN_CMAKE, "--install", KESTROVAN_BUILD_DIR, "--prefix", prefix_.string()}, folder_.path());
        ASSERT_EQ(installed.status, 0) << installed.err;
        ASSERT_TRUE(fs::is_regular_file(program())) << "no program installed";
        setenv("HOME", home_.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
        unsetenv("KESTROVAN_RESOURCES");
    }

    fs::path program() const { return prefix_ / "bin" / "kestrovan"; }
    fs::path resources() const { return prefix_ / "share" / "kestrovan" / "resources"; }

    Outcome run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), program().string());
        return runCaught(arguments, folder_.path());
    }

    TempFolder folder_;
    fs::path prefix_;
    fs::path home_;
};

// The self-check's lines other than the re-bake's, whose time depends on how
// busy the machine is.
std::string linesBesideTheRebake(const Outcome& outcome) {
    const std::regex rebake(R"(rebake mage ([0-9.]+) ms \(limit ([0-9]+)\)\n)");
    std::smatch line;
    if (!std::regex_search(outcome.err, line, rebake)) {
        ADD_FAILURE() << "no re-bake line in " << outcome.err;
        return outcome.err;
    }
    return line.prefix().str() + line.suffix().str();
}

TEST_F(InstalledProgram, SelfCheckOfTheInstalledTree) {
    // Every resource passes; what fails are the edition's release entries a
    // build gets only when it is made with its update feed and key.
    const std::string unsignedBuild =
        "edition: UpdateFeedURL none, expected https://kestrovan.net/updates/appcast.xml\n"
        "edition: UpdatePublicEDKey is not a base64 EdDSA public key\n";
    const Outcome installed = run({"--self-check", "--expect", "production"});
    EXPECT_EQ(linesBesideTheRebake(installed), unsignedBuild);
    EXPECT_EQ(installed.out, "fail\n");
    EXPECT_EQ(installed.status, 1);

    // The release checks want to know the environment.
    const Outcome unnamed = run({"--self-check"});
    EXPECT_EQ(linesBesideTheRebake(unnamed), "edition: --expect production or --expect sandbox is required\n");
    EXPECT_EQ(unnamed.out, "fail\n");

    // A copy of the whole tree finds its own resources beside its program.
    const fs::path copy = folder_.path() / "copy";
    fs::copy(prefix_, copy, fs::copy_options::recursive);
    ASSERT_TRUE(fs::remove(copy / "share" / "kestrovan" / "resources" / "Art" / "backdrops.json"));
    const Outcome broken =
        runCaught({(copy / "bin" / "kestrovan").string(), "--self-check", "--expect", "production"}, folder_.path());
    EXPECT_EQ(linesBesideTheRebake(broken), "backdrop palettes: missing or refused\n" + unsignedBuild);
    EXPECT_EQ(broken.out, "fail\n");
    EXPECT_EQ(broken.status, 1);
    EXPECT_TRUE(fs::is_empty(home_)) << "the check writes no save";
}

TEST_F(InstalledProgram, AWrongStageOptionStopsBeforeAnythingStarts) {
    const std::string malformed =
        "kestrovan: --debug-stage needs one stage number of 1 or more, spelled exactly --debug-stage 15 (not "
        "--debug-stage=15 or another spelling). Nothing was started and the save was not touched.\n";
    const std::string withSeed =
        "kestrovan: --debug-stage cannot run with --seed-history, which writes the save. Nothing was started and the "
        "save was not touched.\n";
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"--debug-stage=15"}, malformed},
        {{"--debug-stage"}, malformed},
        {{"--debug-stage", "0"}, malformed},
        {{"\xE2\x80\x94"
          "debug-stage",
          "4"},
         malformed},
        {{"--debug-stage", "3", "--seed-history"}, withSeed},
        // The refusal comes before the self-check too.
        {{"--self-check", "--debug-stage", "x"}, malformed},
    };
    // With a display set, a window or a save would be made before any game
    // could run; none may be.
    setenv("DISPLAY", ":99999", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.err, c.line);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.status, 1);
    }
    EXPECT_TRUE(fs::is_empty(home_)) << "nothing written under the home folder";
}

// Without a display to show the game on, the program says so in one line
// and touches nothing.
TEST_F(InstalledProgram, WithoutADisplayTheProgramSaysSoInOneLine) {
    const struct {
        const char* display;
        std::string line;
    } cases[] = {
        {nullptr, "kestrovan: no X display to show the game on (DISPLAY is not set).\n"},
        // A display number no server listens on.
        {":99999", "kestrovan: the X display named by DISPLAY (:99999) cannot be reached.\n"},
        // A name no display can have.
        {"no-display", "kestrovan: the X display named by DISPLAY (no-display) cannot be reached.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "unset");
        if (c.display) {
            setenv("DISPLAY", c.display, 1);
        }
        const Outcome outcome = run({});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, c.line);
        EXPECT_EQ(outcome.out, "");
    }
    EXPECT_TRUE(fs::is_empty(home_));
}

}  // namespace
}  // namespace kestrovan
