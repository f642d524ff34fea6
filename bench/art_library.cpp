// What baking the whole art set costs: build the art library over an Art
// folder and bake every frame of every sprite (heroes in their default look).
// The program bakes a frame only when it first draws it; this is the bound.
// It runs over the program's own Art folder, whatever it holds, and over a
// generated folder shaped like a full art set: 5 hero classes with 8
// animations each, 30 monsters and bosses with 4 each, and 40 item icons;
// cells from 16 x 16 to 32 x 32 with 2 to 8 frames, drawn with materials,
// shadows, glowing and effect characters and some per-frame remaps.

#include "base/AtomicFile.h"
#include "core/Identifiers.h"
#include "hibit/ArtLibrary.h"
#include "hibit/HeroLook.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace kestrovan;

struct Palette {
    char body, shadow, trim, head;
};

// One frame of a w x h figure: head, body with a shadowed right side, trim,
// legs, a glowing gem and an effect spark that moves with the frame.
std::vector<std::string> figure(int w, int h, int frame, const Palette& p) {
    std::vector<std::string> rows(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '.'));
    const double cx = (w - 1) / 2.0;
    const int bob = frame % 4 < 2 ? 0 : 1;
    const auto inside = [](double x, double y, double ex, double ey, double rx, double ry) {
        const double dx = (x - ex) / rx;
        const double dy = (y - ey) / ry;
        return dx * dx + dy * dy <= 1;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            char& c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            const double fy = y - bob;
            if (inside(x, fy, cx, h * 0.22, w * 0.2, h * 0.2)) {
                c = p.head;
            } else if (inside(x, fy, cx, h * 0.58, w * 0.32, h * 0.24)) {
                c = x > cx + w * 0.15 ? p.shadow : (std::abs(fy - h * 0.5) < 1 ? p.trim : p.body);
            } else if (y > h * 0.8 && y < h - 1 && std::abs(std::abs(x - cx) - w * 0.15) < 1.5) {
                c = 'D';
            }
        }
    }
    rows[static_cast<std::size_t>(h * 0.22 + bob)][static_cast<std::size_t>(cx - 1)] = 'E';
    rows[static_cast<std::size_t>(h * 0.55 + bob)][static_cast<std::size_t>(cx)] = 'K';
    rows[static_cast<std::size_t>(1 + frame % 3)][static_cast<std::size_t>((2 + frame) % w)] = '5';
    return rows;
}

std::string artText(const std::string& name, int w, int h, int frames, const Palette& p) {
    std::string text = "name " + name + "\nsize " + std::to_string(w) + " " + std::to_string(h) + "\nframes " +
                       std::to_string(frames) + "\ndurations";
    for (int f = 0; f < frames; ++f) {
        text += " 2";
    }
    text += "\nanchor " + std::to_string(w / 2) + " " + std::to_string(h) + "\nalpha 1\n";
    for (int f = 0; f < frames; ++f) {
        text += "\nframe " + std::to_string(f) + "\nmode shade\ndx 0\ndy 0\n";
        if (f % 3 == 2) {
            text += "remap A=GM\n";
        }
        if (f % 2 == 1) {
            text += "rim L #ffe8a0 0.6\n";
        }
        for (const std::string& row : figure(w, h, f, p)) {
            text += row + "\n";
        }
    }
    return text;
}

// A lower-case name from a number: a, b, ... z, ba, bb ...
std::string letters(int n) {
    std::string out;
    do {
        out.insert(out.begin(), static_cast<char>('a' + n % 26));
        n /= 26;
    } while (n > 0);
    return out;
}

struct Shape {
    std::string sprite;
    std::vector<std::string> animations;
    int width;
    int height;
    std::vector<int> frames;  // per animation
    Palette palette;
};

std::vector<Shape> fullSet() {
    std::vector<Shape> set;
    const std::vector<std::string> heroAnimations{"idle", "walk", "attack", "cast", "hurt", "die", "victory", "rest"};
    const std::array<Palette, 5> heroPalettes{
        {{'R', 'r', 'Y', 'S'}, {'N', 'n', 'Y', 'C'}, {'W', 'w', 'Y', 'S'}, {'V', 'B', 'Y', 'S'}, {'O', 'o', 'Y', 'T'}}};
    for (std::size_t c = 0; c < caseCount<HeroClass>(); ++c) {
        set.push_back({std::string(rawValue(static_cast<HeroClass>(c))),
                       heroAnimations,
                       32,
                       32,
                       {4, 8, 6, 6, 2, 6, 4, 4},
                       heroPalettes[c]});
    }
    const std::vector<std::string> monsterAnimations{"idle", "attack", "hurt", "die"};
    const std::array<Palette, 6> monsterPalettes{{{'J', 'j', 'M', 'J'},
                                                  {'L', 'l', 'Z', 'L'},
                                                  {'G', 'g', 'A', 'W'},
                                                  {'Z', 'z', 'M', 'Z'},
                                                  {'B', 'b', 'C', 'V'},
                                                  {'D', 'd', 'Y', 'S'}}};
    for (int m = 0; m < 30; ++m) {
        const bool boss = m >= 24;
        const int side = boss ? 32 : 16 + (m % 5) * 4;
        set.push_back({"monster" + letters(m),
                       monsterAnimations,
                       side,
                       side,
                       {4, 6, 2, 5},
                       monsterPalettes[static_cast<std::size_t>(m) % monsterPalettes.size()]});
    }
    for (int i = 0; i < 40; ++i) {
        set.push_back({"item" + letters(i),
                       {"icon"},
                       16,
                       16,
                       {2},
                       monsterPalettes[static_cast<std::size_t>(i) % monsterPalettes.size()]});
    }
    return set;
}

// The generated folder, written on first use and removed at exit.
class GeneratedFolder {
public:
    GeneratedFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrovan-art-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
        for (const Shape& shape : fullSet()) {
            for (std::size_t a = 0; a < shape.animations.size(); ++a) {
                const std::string name = shape.sprite + "." + shape.animations[a];
                if (writeFileAtomically(path_ / (name + ".txt"),
                                        artText(name, shape.width, shape.height, shape.frames[a], shape.palette))) {
                    std::abort();
                }
            }
        }
    }
    GeneratedFolder(const GeneratedFolder&) = delete;
    GeneratedFolder& operator=(const GeneratedFolder&) = delete;
    ~GeneratedFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

const std::filesystem::path& generatedFolder() {
    static const GeneratedFolder folder;
    return folder.path();
}

// Builds the library over the folder and bakes every frame.
void buildAndBake(benchmark::State& state, const std::optional<std::filesystem::path>& folder) {
    std::int64_t frames = 0;
    std::size_t files = 0;
    for (auto _ : state) {
        ArtLibrary library(folder, [](const LogRecord&) {});
        std::set<std::string> sprites;
        for (const auto& [name, file] : library.files()) {
            sprites.insert(name.substr(0, name.find('.')));
        }
        frames = 0;
        for (const std::string& sprite : sprites) {
            const std::optional<HeroClass> heroClass = enumFromRaw<HeroClass>(sprite);
            const ArtRemap remap = heroClass ? HeroLook::defaultFor(*heroClass).remap(*heroClass, nullptr) : ArtRemap{};
            frames += library.bakeAll(sprite, remap);
        }
        files = library.files().size();
        if (!library.failures().empty() && library.failures().count("Art") == 0) {
            state.SkipWithError("an art file was refused");
        }
    }
    state.counters["files"] = static_cast<double>(files);
    state.counters["frames"] = static_cast<double>(frames);
}

void shippedArtFolder(benchmark::State& state) {
    buildAndBake(state, ArtLibrary::bundledDirectory());
}
BENCHMARK(shippedArtFolder)->Unit(benchmark::kMillisecond);

void generatedFullArtSet(benchmark::State& state) {
    buildAndBake(state, generatedFolder());
}
BENCHMARK(generatedFullArtSet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
