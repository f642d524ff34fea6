// Draws the strip under the sky the cycle renders for Lisbon at two hours of
// midsummer, and keeps the pictures in sky-cycle/ beside the test for review.

#include "app/HeadlessGame.h"

#include "base/AtomicFile.h"
#include "raster/Png.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kestrovan {
namespace {

using namespace std::chrono;

struct Still {
    SkyRender render;
    raster::ImageRef image;
};

// The render the strip's sky cycle makes at `at` for the place of Lisbon's
// zone, and the strip drawn under it one second and a half into the game.
Still stripUnderSky(system_clock::time_point at) {
    HeadlessGame game({.land = Land::forest,
                       .date = std::chrono::floor<std::chrono::seconds>(at),
                       .zone = "Europe/Lisbon",
                       .zoneOffset = 3600,
                       .backingScale = 4});
    game.advanceTo(HeadlessGame::start + 1.5);
    const std::optional<SkyRender> render = game.coordinator().skyCycle().current();
    EXPECT_TRUE(render);
    if (!render) {
        return {};
    }
    return {*render, game.frame()};
}

// The mean brightness of the sky above the middle of the strip, away from its corners and numbers.
double skyBrightness(const raster::Image& image) {
    double sum = 0;
    int count = 0;
    for (int y = 4; y < image.height() / 5; ++y) {
        for (int x = image.width() * 2 / 5; x < image.width() * 4 / 5; ++x) {
            const std::uint8_t* pixel = image.row(y) + 4 * static_cast<std::size_t>(x);
            sum += (pixel[0] + pixel[1] + pixel[2]) / 3.0;
            ++count;
        }
    }
    return sum / count;
}

TEST(SkyCycleStill, LisbonAtNoonIsLitAndAtMidnightDark) {
    ASSERT_TRUE(SkyPalettes::bundled());
    const auto day = sys_days(2026y / June / 21);
    const Still noon = stripUnderSky(day + hours(13));
    const Still night = stripUnderSky(day + hours(23) + minutes(30));
    ASSERT_TRUE(noon.image);
    ASSERT_TRUE(night.image);

    // The zone's place is Lisbon, near 38.7° N, 9.1° W.
    EXPECT_GT(noon.render.moment.sun.elevation, 60);
    EXPECT_LT(night.render.moment.sun.elevation, -15);
    EXPECT_GT(skyBrightness(*noon.image), skyBrightness(*night.image) + 40);

    const auto folder = std::filesystem::current_path() / "sky-cycle";
    std::filesystem::create_directories(folder);
    EXPECT_FALSE(writeFileAtomically(folder / "lisbon-13h-utc.png", raster::encodePng(*noon.image)));
    EXPECT_FALSE(writeFileAtomically(folder / "lisbon-23h30-utc.png", raster::encodePng(*night.image)));
}

}  // namespace
}  // namespace kestrovan
