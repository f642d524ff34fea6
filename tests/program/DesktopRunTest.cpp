#include "agents/AgentGrants.h"
#include "agents/SystemSecurityScope.h"
#include "app/HeadlessGame.h"
#include "base/AtomicFile.h"
#include "base/Enum.h"
#include "core/SaveFile.h"
#include "core/SaveStore.h"
#include "desktop/x11/XvfbSession.h"
#include "game/GameController.h"
#include "game/MonotonicClock.h"
#include "game/Store.h"
#include "platform/FileUserDefaults.h"
#include "raster/Png.h"
#include "shell/XDesktop.h"
#include "support/OtherProgramWindow.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <nlohmann/json.hpp>

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// A window of the root as `xwininfo` gives it, e.g. "220x35+850+6".
struct RootWindow {
    unsigned long id = 0;
    std::string geometry;
};

// The root's children that are mapped now.
std::vector<RootWindow> shownWindows() {
    std::vector<RootWindow> shown;
    std::istringstream lines(testing::output("xwininfo", {"-root", "-children"}));
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find("0x");
        const auto plus = line.rfind("  +");
        if (at == std::string::npos || line.find("children") != std::string::npos || plus == std::string::npos) {
            continue;
        }
        const unsigned long id = std::stoul(line.substr(at), nullptr, 16);
        const std::string state = testing::output("xwininfo", {"-id", QString::number(id)});
        if (state.find("Map State: IsViewable") == std::string::npos) {
            continue;
        }
        // The geometry is the last but one field: "WxH+X+Y  +X+Y".
        const std::string head = line.substr(0, plus);
        shown.push_back({id, head.substr(head.rfind(' ') + 1)});
    }
    return shown;
}

std::optional<unsigned long> shownAt(const std::string& geometry) {
    for (const auto& window : shownWindows()) {
        if (window.geometry == geometry) {
            return window.id;
        }
    }
    return std::nullopt;
}

// The panel: 460 wide, hanging under the strip at (730, 41) with the height
// its content asks for.
std::optional<unsigned long> panelShown() {
    for (const auto& window : shownWindows()) {
        if (window.geometry.starts_with("460x") && window.geometry.ends_with("+730+41")) {
            return window.id;
        }
    }
    return std::nullopt;
}

// Whether a window of `size` ("220x35+", or "460x" for any height) is shown with its top-left at (x, y)
// on the root, at any depth of the tree (a window manager's frame may hold it).
bool shownAnywhere(const std::string& size, int x, int y) {
    std::istringstream lines(testing::output("xwininfo", {"-root", "-tree"}));
    const std::string place = "+" + std::to_string(x) + "+" + std::to_string(y);
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find("0x");
        const auto sized = line.rfind("  " + size);
        if (at == std::string::npos || sized == std::string::npos || !line.ends_with("  " + place)) {
            continue;
        }
        const unsigned long id = std::stoul(line.substr(at), nullptr, 16);
        if (testing::output("xwininfo", {"-id", QString::number(id)}).find("IsViewable") != std::string::npos) {
            return true;
        }
    }
    return false;
}

using testing::OtherProgramWindow;

// How many colours a picture holds: a black or a flat stand-in has a handful.
std::size_t colours(const QImage& image) {
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            seen.insert(image.pixel(x, y));
        }
    }
    return seen.size();
}

// How far a screenshot lies from the strip's own picture: the mean difference
// of the colour channels over every pixel, 0 to 255.
double distance(const QImage& shot, const raster::Image& picture) {
    if (shot.width() != picture.width() || shot.height() != picture.height()) {
        return 255;
    }
    double sum = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const std::uint8_t* row = picture.row(y);
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            const std::uint8_t* own = row + 4 * static_cast<std::size_t>(x);
            sum += std::abs(qRed(pixel) - own[0]) + std::abs(qGreen(pixel) - own[1]) + std::abs(qBlue(pixel) - own[2]);
        }
    }
    return sum / (3.0 * shot.width() * shot.height());
}

// The strip of a mage's run at `stage` in `land`, as the game draws it
// without a display with the sky a fresh game has, two, three and four
// seconds in.
std::vector<raster::ImageRef> stripsOf(Land land, std::int64_t stage) {
    HeadlessGame::Options options;
    options.heroClass = HeroClass::mage;
    options.stage = stage;
    options.land = land;
    options.sky = false;
    options.agents = {};
    HeadlessGame game(options);
    std::vector<raster::ImageRef> pictures;
    for (int second = 2; second <= 4; ++second) {
        game.advanceTo(HeadlessGame::start + second);
        pictures.push_back(game.frame());
    }
    return pictures;
}

// The distance of a screenshot from the nearest of the pictures.
double nearest(const QImage& shot, const std::vector<raster::ImageRef>& pictures) {
    double least = 255;
    for (const raster::ImageRef& picture : pictures) {
        if (picture) {
            least = std::min(least, distance(shot, *picture));
        }
    }
    return least;
}

// A game under way, as the panel's class choice leaves it, saved in `folder`.
void saveAStartedGame(const fs::path& folder) {
    auto store = std::make_shared<Store>(SaveStore(folder));
    GameController game(
        store, std::make_shared<SystemMonotonicClock>(),
        [] { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); },
        store->load(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now())));
    game.startNewGame(HeroClass::mage);
    game.saveNow();
}

// The game's home, runtime folder and data folders for the program run in `home`.
void useHome(const TempFolder& home) {
    fs::create_directory(home.path() / "runtime");
    fs::permissions(home.path() / "runtime", fs::perms::owner_all);
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home.path() / "runtime").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    // The session bus library keeps a buffer until exit; that is not the game's.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
}

// Starts the game with what it writes to standard error going to `log`.
pid_t launch(const std::string& log, const std::vector<std::string>& options = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> command{std::string(KESTROVAN_GAME_PROGRAM)};
    command.insert(command.end(), options.begin(), options.end());
    const pid_t game = testing::spawn(command, &actions);
    posix_spawn_file_actions_destroy(&actions);
    return game;
}

// Starts the game as a terminal would: interrupt and hang-up do what they do
// by default, whatever the test runner left them at.
pid_t launchFromATerminal(const std::string& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGHUP);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string program = KESTROVAN_GAME_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    pid_t game = -1;
    if (posix_spawn(&game, argv[0], &actions, &attributes, argv, environ) != 0) {
        game = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return game;
}

// Whether the game's strip comes, 220 × 35 at the top centre of a bare
// 1920 × 1080 screen; when not, with what the game said.
::testing::AssertionResult stripAppears(const std::string& log) {
    if (testing::waitFor([] { return shownAt("220x35+850+6").has_value(); })) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no strip; the game said:\n" << kestrovan::testing::readText(log);
}

// Ends the game with SIGTERM; true when it exits normally with 0.
bool terminate(pid_t game) {
    ::kill(game, SIGTERM);
    int status = 0;
    return ::waitpid(game, &status, 0) == game && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(DesktopRun, TheGameRunsOnABareScreen) {
    KESTROVAN_NEEDS_DISPLAY();
    const TempFolder home;
    useHome(home);
    const fs::path saveFolder = home.path() / ".local" / "share" / "Kestrovan";
    saveAStartedGame(saveFolder);
    const fs::path save = saveFolder / "save.json";
    ASSERT_TRUE(fs::is_regular_file(save));
    const auto savedBefore = fs::last_write_time(save);
    const std::string program = KESTROVAN_GAME_PROGRAM;
    const std::string log = (home.path() / "log").string();

    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    pid_t game = launch(log);
    ASSERT_GT(game, 0);

    // The strip: 220 × 35 at the top centre of a bare 1920 × 1080 screen.
    // How fast it comes is the program benchmark's figure; here, under the
    // sanitizers and beside the rest of the suite, it may take longer.
    ASSERT_TRUE(stripAppears(log));
    const QImage first = testing::screenshotShowing(QRect(850, 6, 220, 35), "strip-first.png",
                                                    [](const QImage& shot) { return colours(shot) > 40u; });
    EXPECT_GT(colours(first), 40u) << "the strip draws its scene, not a blank";
    const QImage later = testing::screenshotShowing(QRect(850, 6, 220, 35), "strip-later.png",
                                                    [&](const QImage& shot) { return shot != first; });
    EXPECT_NE(first, later) << "the battle moves";

    // Hovering opens the panel under the strip without the keyboard.
    testing::xdotool({"mousemove", "960", "20"});
    ASSERT_TRUE(testing::waitFor([] { return panelShown().has_value(); })) << "no panel";
    const unsigned long panel = *panelShown();
    testing::settle();
    EXPECT_NE(testing::focusedWindow(), panel) << "a hover does not take the keyboard";
    testing::screenshot(QRect(660, 0, 600, 430), "panel-hover.png");

    // A click inside gives it the keyboard; Escape closes it.
    testing::xdotool({"mousemove", "960", "200"});
    testing::xdotool({"click", "1"});
    EXPECT_TRUE(testing::waitFor([panel] { return testing::focusedWindow() == panel; }))
        << "the click focuses the panel";

    // The Settings tab (the gear at the tab bar's right end) takes the
    // panel's whole height and shows its footer with the version.
    testing::xdotool({"mousemove", "1167", "61"});
    testing::xdotool({"click", "1"});
    EXPECT_TRUE(testing::waitFor([] { return shownAt("460x380+730+41").has_value(); }))
        << "the Settings tab takes the whole height";
    const QImage settings = testing::screenshotShowing(QRect(730, 41, 460, 380), "panel-settings.png",
                                                       [](const QImage& shot) { return colours(shot) > 40u; });
    EXPECT_GT(colours(settings), 40u) << "the Settings tab shows its page";
    testing::xdotool({"key", "Escape"});
    EXPECT_TRUE(testing::waitFor([] { return !panelShown(); })) << "Escape closes the panel";

    // Without a tray the status menu opens from the strip, at the pointer,
    // right-clicked as a person would: with the pointer come to rest there,
    // so that its hover has opened the panel. Qt hears that the keyboard has
    // left the closed panel only a tenth of a second after the panel went,
    // and then closes any popup the program has open; a right-click that
    // comes sooner, as the tool's can, may find its menu closed at once.
    testing::xdotool({"mousemove", "960", "20"});
    EXPECT_TRUE(testing::waitFor([] { return panelShown().has_value(); })) << "the hover opens the panel again";
    testing::xdotool({"click", "3"});
    // Every window shown while waiting, and where, tells a menu that closed
    // again or opened elsewhere from none at all.
    std::string seen;
    EXPECT_TRUE(testing::waitFor([&seen] {
        const auto shown = shownWindows();
        for (const RootWindow& window : shown) {
            if (seen.find(window.geometry + " ") == std::string::npos) {
                seen += window.geometry + " ";
            }
        }
        return std::ranges::any_of(shown,
                                   [](const RootWindow& window) { return window.geometry.ends_with("+960+20"); });
    })) << "no menu; the windows shown meanwhile: "
        << seen << "; the pointer: " << testing::output("xdotool", {"getmouselocation"}) << "; the game said:\n"
        << kestrovan::testing::readText(log);
    testing::screenshot(QRect(660, 0, 600, 430), "strip-menu.png");
    testing::xdotool({"key", "Escape"});
    testing::xdotool({"mousemove", "100", "900"});
    EXPECT_TRUE(testing::waitFor([] { return !panelShown(); }));

    // A second launch hands over to the first, which opens its panel.
    EXPECT_TRUE(testing::run({program})) << "the second launch exits with 0";
    EXPECT_TRUE(testing::waitFor([] { return panelShown().has_value(); })) << "the running game opens its panel";
    EXPECT_TRUE(shownAt("220x35+850+6").has_value());

    // SIGTERM ends it with its exit save.
    EXPECT_TRUE(terminate(game)) << "the game said:\n" << kestrovan::testing::readText(log);
    ASSERT_TRUE(fs::is_regular_file(save)) << "no save was left";
    EXPECT_GT(fs::last_write_time(save), savedBefore) << "the exit save was written";
    std::ifstream in(save);
    EXPECT_NO_THROW((void)nlohmann::json::parse(in)) << "the save is whole JSON";
}

// Every file under `folder` with its bytes.
std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        files[fs::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? kestrovan::testing::readText(entry.path().string()) : "(folder)";
    }
    return files;
}

// A pinned stage and a held land reach the running game, which then leaves
// the save folder as it was: no exit save, and no agent read (a granted
// agent's states would be written there).
TEST(DesktopRun, APinnedStageAndAHeldLandReachTheGameWhichWritesNothing) {
    KESTROVAN_NEEDS_DISPLAY();
    const TempFolder home;
    useHome(home);
    const fs::path saveFolder = home.path() / ".local" / "share" / "Kestrovan";
    saveAStartedGame(saveFolder);
    const fs::path agentFolder = home.path() / ".claude";
    fs::create_directories(agentFolder / "projects");
    FileUserDefaults::shared(FileUserDefaults::standardFile())
        ->setData(AgentGrants::key(Agent::claudeCode), SystemSecurityScope().bookmarkData(agentFolder));
    const auto before = contents(saveFolder);
    const std::string log = (home.path() / "log").string();

    // The strips the game would draw, beside which the screen is judged: the
    // beach at stage 40 (its boss up), every other land at that stage and the
    // beach at the saved game's stage 1.
    const std::vector<raster::ImageRef> pinned = stripsOf(Land::beach, 40);
    ASSERT_TRUE(pinned.front());
    std::vector<std::pair<std::string, std::vector<raster::ImageRef>>> otherStrips{
        {"the beach at stage 1", stripsOf(Land::beach, 1)}};
    for (const Land land : allCases<Land>()) {
        if (land != Land::beach) {
            otherStrips.emplace_back(std::string(rawValue(land)) + " at stage 40", stripsOf(land, 40));
        }
    }
    const auto likeThePinnedStage = [&](const QImage& shot) {
        const double shown = nearest(shot, pinned);
        return std::ranges::all_of(otherStrips, [&](const auto& other) { return shown < nearest(shot, other.second); });
    };

    const pid_t game = launch(log, {"--debug-stage", "40", "--debug-land", "beach"});
    ASSERT_GT(game, 0);
    ASSERT_TRUE(stripAppears(log));
    const QImage strip =
        testing::screenshotShowing(QRect(850, 6, 220, 35), "pinned-stage-strip.png", likeThePinnedStage);
    // Opening the panel is when an agent would be read at the latest.
    testing::xdotool({"mousemove", "960", "20"});
    EXPECT_TRUE(testing::waitFor([] { return panelShown().has_value(); })) << "no panel";
    testing::settle(1500);
    testing::screenshot(QRect(660, 0, 600, 430), "pinned-stage-beach.png");
    EXPECT_TRUE(terminate(game)) << "the game said:\n" << kestrovan::testing::readText(log);

    const std::string said = kestrovan::testing::readText(log);
    EXPECT_NE(said.find("stage pinned to 40"), std::string::npos) << said;
    EXPECT_NE(said.find("land is held at beach"), std::string::npos) << said;
    EXPECT_EQ(contents(saveFolder), before) << "the save folder is left as it was";

    // What reached the screen: the strip is nearer the beach at stage 40, as
    // the game draws it, than every other.
    EXPECT_FALSE(writeFileAtomically(fs::path(KESTROVAN_SHELL_SHOTS_DIR) / "pinned-stage-strip-drawn.png",
                                     raster::encodePng(*pinned.front())));
    const double shown = nearest(strip, pinned);
    for (const auto& [name, pictures] : otherStrips) {
        EXPECT_LT(shown, nearest(strip, pictures)) << "the strip looks more like " << name;
    }
}

// The first launch: the class chosen in the panel leads into the game, whose
// tabs then follow one another as the panel's height changes.
TEST(DesktopRun, TheFirstClassChoiceLeadsIntoTheTabs) {
    KESTROVAN_NEEDS_DISPLAY();
    const TempFolder home;
    useHome(home);
    const std::string log = (home.path() / "log").string();
    const pid_t game = launch(log);
    ASSERT_GT(game, 0);
    ASSERT_TRUE(stripAppears(log));
    testing::xdotool({"mousemove", "960", "20"});
    ASSERT_TRUE(testing::waitFor([] { return panelShown().has_value(); })) << "no panel";
    const QRect panelArea(730, 41, 460, 380);
    const QImage choice = testing::screenshotShowing(panelArea, "panel-first-launch.png",
                                                     [](const QImage& shot) { return colours(shot) > 40u; });
    // The warrior's card, then the Gear, Runes and Battle tabs, each click
    // taken once the panel shows what the one before it did.
    testing::xdotool({"mousemove", "785", "220"});
    testing::xdotool({"click", "1"});
    EXPECT_TRUE(testing::waitFor([&] { return testing::screenshot(panelArea, "panel-chosen.png") != choice; }))
        << "the choice leads on";
    const QRect tabBar(730, 41, 460, 40);
    for (const char* x : {"885", "1002", "765"}) {
        const QImage before = testing::screenshot(tabBar, "tab-bar-before.png");
        testing::xdotool({"mousemove", x, "61"});
        testing::xdotool({"click", "1"});
        EXPECT_TRUE(testing::waitFor([&] { return testing::screenshot(tabBar, "tab-bar-after.png") != before; }))
            << "the tab at " << x << " is chosen";
    }
    EXPECT_TRUE(panelShown().has_value());
    testing::screenshot(QRect(730, 41, 460, 380), "panel-after-tabs.png");
    EXPECT_TRUE(terminate(game)) << "the game said:\n" << kestrovan::testing::readText(log);
}

// Under a stacking window manager: an ordinary window at the top edge over
// the centre lies under the strip and keeps nothing from the panel; a window
// that goes full screen, already active or made so later, takes the strip off
// the screen until it leaves full screen.
TEST(DesktopRun, UnderOpenboxOtherWindowsAtTheTopAndInFullScreen) {
    KESTROVAN_NEEDS_DISPLAY();
    std::optional<testing::Openbox> openbox;
    KESTROVAN_WINDOW_MANAGER(openbox, true);
    const TempFolder home;
    useHome(home);
    const std::string log = (home.path() / "log").string();
    // An ordinary window of openbox's, in a frame of its own.
    const auto framed = [](const OtherProgramWindow& window) {
        const std::string frame = testing::parentWindow(window.id());
        return !frame.empty() && frame.find("root window") == std::string::npos;
    };
    OtherProgramWindow terminal(0, 0, 1210, 700);
    ASSERT_TRUE(testing::waitFor([&] { return framed(terminal); }))
        << testing::parentWindow(terminal.id()) << "; "
        << testing::output("xwininfo", {"-id", QString::number(terminal.id())});
    terminal.activate();
    const pid_t game = launch(log);
    ASSERT_GT(game, 0);
    const auto stripShown = [] { return shownAnywhere("220x35+", 850, 6); };
    ASSERT_TRUE(testing::waitFor(stripShown)) << "no strip; the game said:\n" << kestrovan::testing::readText(log);

    // The first open makes the panel's views: in a sanitized build on a
    // loaded machine that takes seconds.
    testing::xdotool({"mousemove", "960", "20"});
    EXPECT_TRUE(testing::waitFor([] { return panelShown().has_value(); }))
        << "a window under the strip does not keep the panel closed";
    testing::xdotool({"mousemove", "100", "900"});
    ASSERT_TRUE(testing::waitFor([] { return !panelShown(); }));

    // The active window goes full screen, and back.
    terminal.activate();
    terminal.setFullScreen(true);
    EXPECT_TRUE(testing::waitFor([&] { return !stripShown(); }))
        << "the strip leaves the full screen; the window's states: "
        << testing::output("xprop", {"-id", QString::number(terminal.id()), "_NET_WM_STATE"}) << "; the game said:\n"
        << kestrovan::testing::readText(log);
    terminal.setFullScreen(false);
    EXPECT_TRUE(testing::waitFor(stripShown)) << "and comes back after it";

    // A window made full screen and then active, once openbox has taken it in.
    OtherProgramWindow player(400, 300, 640, 360);
    ASSERT_TRUE(testing::waitFor([&] { return framed(player); }));
    player.setFullScreen(true);
    player.activate();
    EXPECT_TRUE(testing::waitFor([&] { return !stripShown(); }));
    player.setFullScreen(false);
    EXPECT_TRUE(testing::waitFor(stripShown));
    EXPECT_TRUE(terminate(game)) << "the game said:\n" << kestrovan::testing::readText(log);
}

// i3 with its bar along the top, for as long as the object lives.
class I3 {
public:
    explicit I3(const fs::path& folder) {
        const fs::path config = folder / "i3.conf";
        std::ofstream(config) << "# i3 config file (v4)\nfont pango:monospace 8\n"
                                 "bar {\n    position top\n    status_command true\n}\n";
        auto started = testing::spawnReportingLine({"sh", "-c", "echo started >&{fd}; exec i3 -c " + config.string()});
        if (started) {
            child_ = std::move(started->first);
        }
        running_ = testing::waitFor([] { return shownAnywhere("1920x20+", 0, 0); });
    }
    bool running() const { return running_; }

private:
    testing::Child child_;
    bool running_ = false;
};

// i3 publishes no work area: its bar's strut lowers the strip, and the panel
// hangs under the strip. The strip never becomes a dock there (i3 would
// shrink every window into what a dock area leaves).
TEST(DesktopRun, UnderI3TheStripSitsBelowTheBar) {
    KESTROVAN_NEEDS_DISPLAY();
    if (!testing::onPath("i3") || !testing::onPath("i3bar")) {
        GTEST_SKIP() << "i3 is not installed";
    }
    const TempFolder home;
    useHome(home);
    const I3 i3(home.path());
    ASSERT_TRUE(i3.running());
    const std::string log = (home.path() / "log").string();
    const pid_t game = launch(log);
    ASSERT_GT(game, 0);
    EXPECT_TRUE(testing::waitFor([] { return shownAnywhere("220x35+", 850, 26); }))
        << "no strip below the bar; the game said:\n"
        << kestrovan::testing::readText(log);
    testing::settle(1000);
    testing::screenshot(QRect(660, 0, 600, 80), "i3-strip.png");
    testing::xdotool({"mousemove", "960", "40"});
    EXPECT_TRUE(testing::waitFor([] { return shownAnywhere("460x", 730, 61); })) << "no panel under the strip";
    testing::settle();
    testing::screenshot(QRect(660, 0, 600, 450), "i3-panel.png");
    EXPECT_TRUE(terminate(game));
    EXPECT_EQ(kestrovan::testing::readText(log).find("as a dock"), std::string::npos)
        << kestrovan::testing::readText(log);
}

// Under a scale factor Qt hints the windows' sizes in steps from a base
// size, which must not be negative: fluxbox grew such a strip to 65534 pixels
// square (and the game drew all of it). At 1.5 the strip is 330 pixels wide
// and 52 or 53 high (the manager rounds to the steps) at the top centre, and
// its hover opens the panel, 690 wide, under it.
TEST(DesktopRun, UnderFluxboxAtOneAndAHalfTheWindowsKeepTheirSizes) {
    KESTROVAN_NEEDS_DISPLAY();
    if (!testing::onPath("fluxbox")) {
        GTEST_SKIP() << "fluxbox is not installed";
    }
    const TempFolder home;
    useHome(home);
    const testing::DesktopProgram fluxbox("fluxbox", testing::windowManagerAnnounced);
    ASSERT_TRUE(fluxbox.running());
    const std::string log = (home.path() / "log").string();
    setenv("QT_SCALE_FACTOR", "1.5", 1);
    const pid_t game = launch(log);
    unsetenv("QT_SCALE_FACTOR");
    ASSERT_GT(game, 0);
    const auto windows = [&log] {
        return testing::output("xwininfo", {"-root", "-tree"}) + "; the game said:\n" +
               kestrovan::testing::readText(log);
    };
    EXPECT_TRUE(testing::waitFor([] { return shownAnywhere("330x5", 795, 9); })) << windows();
    testing::xdotool({"mousemove", "960", "30"});
    EXPECT_TRUE(testing::waitFor([] { return shownAnywhere("690x", 615, 62); })) << windows();
    EXPECT_TRUE(terminate(game));
}

// Every way the program is ended from outside leaves the game saved at that
// moment: Ctrl-C and a closed terminal as a quit (status 0), and a display
// that goes away (a logout ends the session's X server) with the save
// written before the program gives up.
TEST(DesktopRun, EveryEndingFromOutsideSavesTheGame) {
    KESTROVAN_NEEDS_DISPLAY();
    const TempFolder home;
    useHome(home);
    const fs::path saveFolder = home.path() / ".local" / "share" / "Kestrovan";
    saveAStartedGame(saveFolder);
    const fs::path save = saveFolder / "save.json";
    const std::string log = (home.path() / "log").string();

    // Runs the game until it shows its strip, then ends it with `end`; the
    // exit status, or -1 when it did not exit by itself.
    const auto endedBy = [&](const char* name, const std::function<void(pid_t)>& end) {
        SCOPED_TRACE(name);
        const pid_t game = launchFromATerminal(log);
        EXPECT_GT(game, 0);
        if (game <= 0) {
            return -1;
        }
        EXPECT_TRUE(stripAppears(log));
        // The save the start left is at least a second old.
        testing::settle(1100);
        const auto stamp = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
        const auto writtenBefore = fs::last_write_time(save);
        end(game);
        int status = 0;
        EXPECT_EQ(::waitpid(game, &status, 0), game);
        EXPECT_GT(fs::last_write_time(save), writtenBefore) << "the game said:\n" << kestrovan::testing::readText(log);
        std::ifstream in(save);
        const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
        EXPECT_GE(readSaveFile(json).savedAt, stamp) << "the save is stamped when the game ended";
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    for (const auto& ending : {std::pair{"Ctrl-C", SIGINT}, std::pair{"a closed terminal", SIGHUP}}) {
        const int signal = ending.second;
        EXPECT_EQ(endedBy(ending.first, [signal](pid_t game) { ::kill(game, signal); }), 0)
            << ending.first << " is a quit";
    }

    // The same on a display of its own, whose server is then killed.
    auto server = testing::spawnReportingLine(
        {"Xvfb", "-displayfd", "{fd}", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"});
    ASSERT_TRUE(server.has_value());
    const std::string shared = std::getenv("DISPLAY");
    setenv("DISPLAY", (":" + server->second).c_str(), 1);
    const int lost = endedBy("a lost display", [&server](pid_t) {
        ::kill(server->first.pid(), SIGKILL);
        ::waitpid(server->first.pid(), nullptr, 0);
    });
    setenv("DISPLAY", shared.c_str(), 1);
    EXPECT_NE(lost, -1) << "the program ends by itself, without a crash";
}

}  // namespace
}  // namespace kestrovan
