// Draws the strip under the sky the cycle renders for Lisbon at two hours of
// midsummer, and keeps the pictures in sky-cycle/ beside the test for review.

#include "app/SkyCycle.h"

#include "base/AtomicFile.h"
#include "hibit/ArtLibrary.h"
#include "layers/SceneRender.h"
#include "platform/ManualExecutor.h"
#include "platform/ManualSystemEvents.h"
#include "platform/MemoryUserDefaults.h"
#include "raster/Png.h"
#include "scene/StageDriver.h"
#include "sky/ManualLocationService.h"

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

// The render the cycle makes at `at` for the place of Lisbon's zone, and the strip drawn under it.
Still stripUnderSky(ArtLibrary& library, system_clock::time_point at) {
    ManualExecutor main;
    ManualExecutor worker;
    ManualSystemEvents system;
    ManualTimeNotices time;
    ManualTimeZone zone("Europe/Lisbon", 3600);
    MemoryUserDefaults defaults;
    std::optional<SkyRender> last;
    SkyCycle cycle(
        SkyPalettes::bundled(), LandPalettes::bundled(), SkyCycle::Services{main, worker, system, time, zone},
        [](double, bool, std::function<void()>) { return std::shared_ptr<RepeatingTimer>(); },
        [&] {
            return std::make_unique<SkyLocation>(
                SkyCoordinateStore(defaults), TimeZoneTable::bundled(), zone, main,
                [] { return std::make_shared<ManualLocationService>(); }, [&] { return at; });
        },
        [&] { return at; });
    cycle.onRender = [&](const std::optional<SkyRender>& render) { last = render; };
    cycle.setEnabled(true, false);
    cycle.setLand(Land::forest, false);
    cycle.setVisible(true);
    worker.runAll();
    main.runAll();
    EXPECT_TRUE(last);
    if (!last) {
        return {};
    }
    StageDriver driver(library, {.land = Land::forest, .hour = 12});
    // The driver shows a sky of its own as revision 1; the scene skips a revision it has shown.
    SkyRender shown = *last;
    shown.revision += 1000;
    driver.scene().setSky(shown, false);
    driver.second();
    driver.tickTo(driver.now() + 0.5);
    return {*last, layers::SceneRender::image(driver.scene().layer(), 4, driver.now(), layers::Color{0, 0, 0, 1})};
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
    ArtLibrary library(std::filesystem::path(KESTROVAN_RESOURCE_DIR) / "Art");
    const auto day = sys_days(2026y / June / 21);
    const Still noon = stripUnderSky(library, day + hours(13));
    const Still night = stripUnderSky(library, day + hours(23) + minutes(30));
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
