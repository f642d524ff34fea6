// stage-reel: the battle stage of a real game, frame by frame, for review by eye.
//
//   stage-reel [--class warrior] [--seed 1] [--stage 1] [--level 1] [--land forest] [--hour 14 | --no-sky]
//              [--seconds 20] [--fps 12] [--px 3] [--skip 0] [--sheet-every 3] [--panel] -o folder
//
// Runs the game's coordinator without a display on a game of the class, seed,
// stage and hero level asked for, every automation switched on: the game clock's batch
// each second goes through the strip's choreographer into its battle scene,
// placed as the strip of a bare screen (220 x 35 points at one point per art
// pixel). `--land` pins the land shown; `--hour` is the UTC hour of a summer
// day whose sky over Paris the strip follows. After `--skip` seconds of play
// it takes the strip window's picture at `--fps` frames a second for
// `--seconds` seconds, on a screen of `--px` pixels a point, writing
// folder/frame-NNNNN.png, and one contact sheet folder/sheet.png of every
// `--sheet-every`-th frame, four to a row, each labelled by nothing but its
// place (row-major, in time order). `--panel` takes the pictures of the
// panel's battle view instead (438 x 144 points, two points an art pixel),
// fed from the same game as the panel feeds it.

#include "app/HeadlessGame.h"
#include "app/StageFeed.h"
#include "base/AtomicFile.h"
#include "layers/SceneRender.h"
#include "raster/Png.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace kestrovan;

template <class E>
std::optional<E> parseEnum(const std::string& text, std::initializer_list<E> values) {
    for (const E v : values) {
        if (rawValue(v) == text) {
            return v;
        }
    }
    return std::nullopt;
}

[[noreturn]] void usage(const std::string& problem) {
    std::fprintf(stderr, "stage-reel: %s\n", problem.c_str());
    std::fprintf(
        stderr,
        "usage: stage-reel [--class C] [--seed N] [--stage N] [--level N] [--land L] [--hour H | --no-sky]\n"
        "                  [--seconds N] [--fps N] [--px N] [--skip N] [--sheet-every N] [--panel] -o folder\n");
    std::exit(2);
}

double number(const std::string& flag, const char* text, double lo, double hi) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (!end || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) {
        usage(fmt::format("{} wants a number from {} to {}", flag, lo, hi));
    }
    return v;
}

bool write(const std::filesystem::path& path, const raster::Image& image) {
    if (const auto error = writeFileAtomically(path, raster::encodePng(image))) {
        std::fprintf(stderr, "stage-reel: cannot write %s: %s\n", path.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

raster::ImageRef sheet(const std::vector<raster::ImageRef>& tiles, int columns) {
    if (tiles.empty()) {
        return nullptr;
    }
    const int gap = 4;
    const int w = tiles.front()->width();
    const int h = tiles.front()->height();
    const int rows = (static_cast<int>(tiles.size()) + columns - 1) / columns;
    const int width = columns * w + (columns + 1) * gap;
    const int height = rows * h + (rows + 1) * gap;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = 40, bytes[i + 1] = 40, bytes[i + 2] = 48, bytes[i + 3] = 255;
    }
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        const int ox = gap + static_cast<int>(t) % columns * (w + gap);
        const int oy = gap + static_cast<int>(t) / columns * (h + gap);
        for (int y = 0; y < h && y < tiles[t]->height(); ++y) {
            const std::uint8_t* src = tiles[t]->row(y);
            std::copy(src, src + static_cast<std::size_t>(std::min(w, tiles[t]->width())) * 4,
                      bytes.data() + (static_cast<std::size_t>(oy + y) * width + ox) * 4);
        }
    }
    return raster::Image::make(width, height, std::move(bytes));
}

}  // namespace

int main(int argc, char** argv) {
    HeadlessGame::Options options;
    double hour = 14;
    double seconds = 20;
    double fps = 12;
    double px = 3;
    double skip = 0;
    int sheetEvery = 3;
    bool panel = false;
    std::filesystem::path out;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                usage(flag + " wants a value");
            }
            return argv[++i];
        };
        if (flag == "--class") {
            const auto c = parseEnum<HeroClass>(
                value(), {HeroClass::warrior, HeroClass::mage, HeroClass::cleric, HeroClass::rogue, HeroClass::bard});
            if (!c) {
                usage("unknown class");
            }
            options.heroClass = *c;
        } else if (flag == "--seed") {
            options.seed = static_cast<std::uint32_t>(number(flag, value(), 0, 4294967295.0));
        } else if (flag == "--stage") {
            options.stage = static_cast<std::int64_t>(number(flag, value(), 1, 100000));
        } else if (flag == "--level") {
            options.level = static_cast<std::int64_t>(number(flag, value(), 1, 1e7));
        } else if (flag == "--land") {
            const auto l =
                parseEnum<Land>(value(), {Land::ruins, Land::forest, Land::mountain, Land::beach, Land::dungeon});
            if (!l) {
                usage("unknown land");
            }
            options.land = *l;
        } else if (flag == "--hour") {
            hour = number(flag, value(), 0, 24);
            options.sky = true;
        } else if (flag == "--no-sky") {
            options.sky = false;
        } else if (flag == "--seconds") {
            seconds = number(flag, value(), 1, 7200);
        } else if (flag == "--fps") {
            fps = number(flag, value(), 1, 60);
        } else if (flag == "--px") {
            px = number(flag, value(), 1, 8);
        } else if (flag == "--skip") {
            skip = number(flag, value(), 0, 86400);
        } else if (flag == "--sheet-every") {
            sheetEvery = static_cast<int>(number(flag, value(), 1, 1000));
        } else if (flag == "--panel") {
            panel = true;
        } else if (flag == "-o") {
            out = value();
        } else {
            usage("unknown option " + flag);
        }
    }
    if (out.empty()) {
        usage("no output folder");
    }
    std::error_code error;
    std::filesystem::create_directories(out, error);
    if (error) {
        usage("cannot make " + out.string() + ": " + error.message());
    }

    // A summer day, 2026-06-19, in Paris's zone: the strip's sky is the one over Paris.
    options.date =
        Date{std::chrono::sys_days{std::chrono::year{2026} / 6 / 19}} + std::chrono::seconds(std::llround(hour * 3600));
    options.zone = "Europe/Paris";
    options.zoneOffset = 7200;
    options.backingScale = px;
    HeadlessGame game(options);
    std::shared_ptr<StageFeed> feed;
    std::shared_ptr<BattleScene> panelScene;
    if (panel) {
        feed =
            StageFeed::make(StageFeed::panel, game.coordinator().controller(), game.coordinator().stageEnvironment());
        panelScene = std::make_shared<BattleScene>(
            StageFeed::panelScale, layers::Rect{0, 0, StageFeed::panelWidth, StageFeed::panelHeight},
            *game.services().library, options.sky, [] { return layers::Timeline::current().now(); });
        panelScene->setAppearance(game.coordinator().controller()->appearance());
        const auto& state = *game.services().panelState;
        feed->setLand(state.landChange);
        feed->attach(panelScene, state.skyRender);
        feed->showResting(state.resting, state.restLoops);
        feed->listen();
    }
    const auto frames = static_cast<int>(std::llround(seconds * fps));
    std::vector<raster::ImageRef> tiles;
    // The first frame is the moment of a batch, after `--skip` whole seconds of play.
    const double t0 = HeadlessGame::start + 1 + static_cast<int>(skip);
    for (int f = 0; f < frames; ++f) {
        game.advanceTo(t0 + f / fps);
        if (panel) {
            // The panel's own view drops what has ended when it draws, as the strip does.
            game.timeline().tick(game.now());
        }
        const raster::ImageRef image =
            panel ? layers::SceneRender::image(panelScene->layer(), px, layers::Timeline::current().now(),
                                               layers::Color{0, 0, 0, 1})
                  : game.frame();
        if (!image || !write(out / fmt::format("frame-{:05}.png", f), *image)) {
            return 1;
        }
        if (f % sheetEvery == 0) {
            tiles.push_back(image);
        }
    }
    if (const auto contact = sheet(tiles, 4); !contact || !write(out / "sheet.png", *contact)) {
        return 1;
    }
    std::printf("%d frames, stage %lld, %s\n", frames, static_cast<long long>(game.engine().state.run.stage),
                (out / "sheet.png").c_str());
    return 0;
}
