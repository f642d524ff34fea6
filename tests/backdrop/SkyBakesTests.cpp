/*
 * Checks the pictures made for a land, from the single bake to the delivery on the main thread. A
 * bake draws sky, far and ground layers for the six sky keys; the mixer then combines the layers
 * of the keys that carry weight, and a still holds the night's far and ground layers with the
 * motion tracks. Many tests compare hashes of the raw bytes with recorded ones, so any change of a
 * seed, a palette or a drawing step shows up. The last test drives the background baker with
 * hand-run executors, so the order in which jobs and deliveries happen is fixed by the test.
 */
#include "backdrop/Backdrop.h"
#include "backdrop/FarCanvas.h"
#include "backdrop/LandStill.h"
#include "backdrop/RuinsArt.h"
#include "backdrop/SceneryBaker.h"
#include "backdrop/SkyBakes.h"
#include "platform/ManualExecutor.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <thread>

namespace kestrovan {
namespace {

const LandPalettes& shippedLandPalettes() {
    return *LandPalettes::bundled();
}

// Takes the running hash, so several buffers can be chained by passing each result on to the next
// call. The multiplication is meant to wrap at 2^64, which is well defined for unsigned numbers.
std::uint64_t fnv1a(std::uint64_t h, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) {
        h = (h ^ b) * 0x100000001b3ull;
    }
    return h;
}

// The standard 64-bit FNV starting value. The recorded hashes depend on it, so it cannot be
// changed without recording them all again.
constexpr std::uint64_t fnvStart = 0xcbf29ce484222325ull;

std::uint64_t hashImages(std::initializer_list<const raster::Image*> images) {
    std::uint64_t h = fnvStart;
    for (const raster::Image* image : images) {
        // A missing image adds one marker byte instead of being skipped, so its absence changes
        // the hash.
        h = image ? fnv1a(h, image->bytes()) : fnv1a(h, std::vector<std::uint8_t>{0xee});
    }
    return h;
}

// Covers each track's id and the pixels of its images, in track order. Rectangles, timings and
// phases do not enter the hash.
std::uint64_t hashTracks(const std::vector<MotionTrack>& tracks) {
    std::uint64_t h = fnvStart;
    for (const MotionTrack& t : tracks) {
        h = fnv1a(h, std::span(reinterpret_cast<const std::uint8_t*>(t.id.data()), t.id.size()));
        if (const auto* c = std::get_if<MotionTrack::Contents>(&t.kind)) {
            for (const auto& f : c->frames) {
                h = fnv1a(h, f->bytes());
            }
        } else {
            // A track that moves has one image in place of a list of frames. A third kind of track
            // would make std::get throw here.
            h = fnv1a(h, std::get<MotionTrack::Position>(t.kind).image->bytes());
        }
    }
    return h;
}

std::string hex(std::uint64_t h) {
    // Pads to 16 digits, because the recorded strings keep their leading zeros, as in
    // 01747df9a0d0bb79.
    return fmt::format("{:016x}", h);
}

TEST(SkyBakes, EveryLandAndKeyBakesToItsRecordedPixels) {
    // sky + far + ground of each key, lands in order, keys in order.
    const std::map<Land, std::array<const char*, 6>> recorded{
        {Land::ruins,
         {"01747df9a0d0bb79", "f31d200059d07d9e", "ab1a823a1769cc98", "c1ec42e5a9198316", "709e67902a6a0ab5",
          "429f254156735382"}},
        {Land::forest,
         {"d9f05171bf63f93e", "5f97792592574501", "3bd95a41f9d483e3", "a7632b801d57ab79", "d9e55f71e446df22",
          "1412512ce6152c00"}},
        {Land::mountain,
         {"c01f2f9151a8aab8", "41a726f0731818e3", "7e991847353ab73c", "179f7b0a8f2dafe8", "7443d5bec42bebae",
          "d1a4a397c11849d4"}},
        {Land::beach,
         {"70830608f9d71a14", "c330efd4d37c7d11", "2ce078ef4f5caa13", "e2584db78ce2c152", "da023583642d84bf",
          "2e5b6b8a4eb9dafd"}},
        {Land::dungeon,
         {"b4a7947662158ab3", "b4a7947662158ab3", "b4a7947662158ab3", "b4a7947662158ab3", "b4a7947662158ab3",
          "b4a7947662158ab3"}},
    };
    // A deliberate change to the art needs new recorded values. The dungeon's six hashes are the
    // same because its palette does not depend on the key.
    for (const Land land : landOrder()) {
        const auto bakes = SkyBakes::bake(shippedLandPalettes(), land);
        ASSERT_TRUE(bakes);
        EXPECT_EQ(bakes->land(), land);
        EXPECT_EQ(bakes->hasSky(), land != Land::dungeon);
        EXPECT_EQ(bakes->palettes(), shippedLandPalettes());
        for (std::size_t k = 0; k < 6; ++k) {
            const auto& images = bakes->images(allSkyKeys[k]);
            EXPECT_EQ(images.sky->height(), 39);
            EXPECT_EQ(images.far->height(), 39);
            EXPECT_EQ(images.ground->height(), 6);
            // The key keeps the layer's bytes beside the image, and the mixer's results are
            // checked against these copies, so the two must agree.
            EXPECT_EQ(images.farBytes, images.far->bytes());
            EXPECT_EQ(hex(hashImages({images.sky.get(), images.far.get(), images.ground.get()})), recorded.at(land)[k])
                << "land " << static_cast<int>(land) << " key " << k;
        }
    }
}

TEST(SkyBakes, BakesAreRepeatable) {
    for (const Land land : landOrder()) {
        const auto a = SkyBakes::bake(shippedLandPalettes(), land);
        const auto b = SkyBakes::bake(shippedLandPalettes(), land);
        for (const SkyKey key : allSkyKeys) {
            // Two separate bakes must match byte for byte. Recorded hashes make sense only if
            // nothing random or left over from an earlier bake gets into the pixels.
            EXPECT_EQ(a->images(key).farBytes, b->images(key).farBytes);
            EXPECT_EQ(a->images(key).groundBytes, b->images(key).groundBytes);
        }
    }
}

TEST(SkyBakes, RuinsFromTheSkyPalettesAlone) {
    // This overload takes the sky palettes without land palettes, so the land is the ruins and
    // palettes() is empty.
    const auto bakes = SkyBakes::bake(shippedLandPalettes().sky);
    ASSERT_TRUE(bakes);
    EXPECT_EQ(bakes->land(), Land::ruins);
    EXPECT_FALSE(bakes->palettes());
    EXPECT_TRUE(bakes->hasSky());
    EXPECT_EQ(bakes->arc(), (SkyArc::Profile{3, 9, 0}));
    EXPECT_EQ(bakes->mask().bytes, SkyArt::mask().bytes);
    const auto land = SkyBakes::bake(shippedLandPalettes(), Land::ruins);
    for (const SkyKey key : allSkyKeys) {
        // Compares pixels, since the two bakes hold different image objects: both ways to the
        // ruins must draw the same picture.
        EXPECT_EQ(*bakes->images(key).far, *land->images(key).far);
    }
    // Without any key images no bakes are made, and the caller gets an empty result.
    EXPECT_FALSE(SkyBakes::make({}, SkyArt::mask(), Land::ruins, {}, true, std::nullopt));
    // A layer that failed to draw fails the key, never stands in as a transparent image.
    const auto& night = bakes->images(SkyKey::night);
    EXPECT_FALSE(SkyKeyImages::make(nullptr, night.far, night.ground));
    EXPECT_FALSE(SkyKeyImages::make(night.sky, nullptr, night.ground));
    EXPECT_FALSE(SkyKeyImages::make(night.sky, night.far, nullptr));
}

TEST(SkyBakes, DungeonHasAFlatSkyAndNoMask) {
    const auto bakes = SkyBakes::bake(shippedLandPalettes(), Land::dungeon);
    ASSERT_TRUE(bakes);
    EXPECT_FALSE(bakes->hasSky());
    // The dungeon has no mask of its own, but the bakes still carry one of full size, filled with
    // zeros: 220 x 39 pixels of 4 bytes are 34320.
    EXPECT_EQ(bakes->mask().bytes, std::vector<std::uint8_t>(34320, 0));
    EXPECT_TRUE(bakes->mask().towers.empty());
    const LandPalette fixed = shippedLandPalettes().palette(Land::dungeon, SkyKey::noon);
    const RGBA first = fixed.base.sky[0];
    const auto& night = bakes->images(SkyKey::night);
    for (int row = 0; row < 39; ++row) {
        ASSERT_EQ(night.sky->pixel(5, row), (raster::Pixel{first.r, first.g, first.b, 255}));
    }
    // The wall keeps the gradient of all four sky colours: rows 36 to 38 (no
    // bricks, pillars or haze) show the last one.
    const RGBA last = fixed.base.sky[3];
    EXPECT_EQ(night.far->pixel(100, 38), (raster::Pixel{last.r, last.g, last.b, 255}));
    // Very different weights, yet the checks compare image references: the mixer must return the
    // baked images themselves, without mixing.
    for (const auto& weights : {SkyWeights::at(40, 0), SkyWeights::at(-7, 100), SkyWeights::at(-30, 180)}) {
        const auto mixed = SkyMixer::images(*bakes, weights);
        EXPECT_EQ(mixed.sky, night.sky);
        EXPECT_EQ(mixed.far, night.far);
        EXPECT_EQ(mixed.ground, night.ground);
    }
}

TEST(SkyMixer, OneLiveKeyGivesItsOwnImages) {
    SkyWeights nightOnly{{1, 0, 0, 0, 0, 0}};
    for (const Land land : landOrder()) {
        const auto bakes = SkyBakes::bake(shippedLandPalettes(), land);
        const auto mixed = SkyMixer::images(*bakes, nightOnly);
        // Compares references, not pixels: with a single live key the mixer hands back that key's
        // baked images and does no work per pixel.
        EXPECT_EQ(mixed.sky, bakes->images(SkyKey::night).sky);
        EXPECT_EQ(mixed.far, bakes->images(SkyKey::night).far);
        EXPECT_EQ(mixed.ground, bakes->images(SkyKey::night).ground);
    }
}

TEST(SkyMixer, HalvesMixToRoundedMeans) {
    const auto bakes = SkyBakes::bake(shippedLandPalettes(), Land::beach);
    // Index 1 is dawn and index 3 is morning, each at one half.
    const SkyWeights half{{0, 0.5, 0, 0.5, 0, 0}};
    const auto mixed = SkyMixer::images(*bakes, half);
    const auto& dawn = bakes->images(SkyKey::dawn);
    const auto& morning = bakes->images(SkyKey::morning);
    const auto check = [](const raster::ImageRef& image, const std::vector<std::uint8_t>& a,
                          const std::vector<std::uint8_t>& b) {
        // A failed assertion leaves just this lambda, so the calls for the other layers still run.
        ASSERT_TRUE(image);
        ASSERT_EQ(image->bytes().size(), a.size());
        bool sawHalf = false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            // The integer form of a mean with halves rounded up: 10 and 11 give 22 / 2 = 11, while
            // 10 and 12 give 23 / 2 = 11.
            ASSERT_EQ(image->bytes()[i], (a[i] + b[i] + 1) / 2) << i;
            sawHalf = sawHalf || (a[i] + b[i]) % 2 == 1;
        }
        // Without an odd sum in the layer, rounding and truncating would give the same bytes and
        // the loop would prove nothing about halves.
        EXPECT_TRUE(sawHalf) << "the fixture must hold odd sums";
    };
    check(mixed.sky, dawn.skyBytes, morning.skyBytes);
    check(mixed.far, dawn.farBytes, morning.farBytes);
    check(mixed.ground, dawn.groundBytes, morning.groundBytes);

    const std::vector<std::uint8_t> a{10, 255, 0, 3};
    const std::vector<std::uint8_t> b{20, 255, 1};
    // Traced by byte: 10 x 0.75 + 20 x 0.5 = 17.5 becomes 18; 318.75 becomes 255; 0.5 becomes 1;
    // and 3 x 0.75 = 2.25 becomes 2, from the first layer alone.
    const std::vector<SkyMixer::Layer> layers{{a, 0.75}, {b, 0.5}};
    // Weights are not renormalised: 255 x 1.25 clamps, and the short layer adds nothing past its end.
    EXPECT_EQ(SkyMixer::mix(layers), (std::vector<std::uint8_t>{18, 255, 1, 2}));
    EXPECT_TRUE(SkyMixer::mix({}).empty());
}

TEST(LandStill, BakesTheNightOrFallsBackToTheRuins) {
    // Without palettes the requested land is given up. The caller must read the land from the
    // still, because it can differ from the one asked for.
    const auto fallback = LandStill::bake(nullptr, Land::beach);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->land, Land::ruins);
    EXPECT_TRUE(fallback->tracks.empty());
    EXPECT_EQ(fallback->palette, (LandPalette{SkyPalette::night(), {}}));
    EXPECT_EQ(*fallback->far, *StaticArt::farBackground(SkyPalette::night()));

    const auto forest = LandStill::bake(&shippedLandPalettes(), Land::forest);
    ASSERT_TRUE(forest);
    EXPECT_EQ(forest->tracks.size(), 12u);
    EXPECT_EQ(forest->palette, shippedLandPalettes().palette(Land::forest, SkyKey::night));
    const auto dungeon = LandStill::bake(&shippedLandPalettes(), Land::dungeon);
    EXPECT_EQ(dungeon->tracks.size(), 4u);
    EXPECT_EQ(dungeon->palette, shippedLandPalettes().fixed.at(Land::dungeon));

    // far + ground + every track frame of each land's still.
    const std::map<Land, const char*> recorded{
        {Land::ruins, "4d6bb48aa7726e0c"}, {Land::forest, "906f22090a8cd29e"},  {Land::mountain, "4db2ed04bd282584"},
        {Land::beach, "9636d85ecc52cc7a"}, {Land::dungeon, "61bb9087d107c41e"},
    };
    for (const Land land : landOrder()) {
        const auto still = LandStill::bake(&shippedLandPalettes(), land);
        ASSERT_TRUE(still);
        // The two hashes are combined by exclusive or. An empty track list still contributes the
        // starting value, so these numbers differ from a hash of the images alone.
        const std::uint64_t h = hashImages({still->far.get(), still->ground.get()}) ^ hashTracks(still->tracks);
        EXPECT_EQ(hex(h), recorded.at(land)) << "land " << static_cast<int>(land);
    }
    // The fallback has no tracks and is hashed from its images alone, so this value cannot be set
    // against the recorded ones above.
    EXPECT_EQ(hex(hashImages({fallback->far.get(), fallback->ground.get()})), "1623f67b016e4d5c") << "fallback";
}

TEST(SkyMixer, MixesBakeToRecordedPixels) {
    struct Case {
        Land land;
        SkyWeights weights;
        const char* hash;
    };
    // The cases have two or four live keys, and the weights of each add up to 1.
    const std::vector<Case> cases{
        {Land::forest, {{0, 0.5, 0, 0.5, 0, 0}}, "a3c62f116d79fede"},
        {Land::mountain, {{0.3, 0, 0.7, 0, 0, 0}}, "3332f01821b02abf"},
        {Land::beach, {{0, 0, 0, 0, 0.25, 0.75}}, "8a56996754263944"},
        {Land::ruins, {{0.1, 0.2, 0.3, 0.4, 0, 0}}, "4ff19f5be6c558ab"},
    };
    for (const Case& c : cases) {
        const auto bakes = SkyBakes::bake(shippedLandPalettes(), c.land);
        const auto mixed = SkyMixer::images(*bakes, c.weights);
        EXPECT_EQ(hex(hashImages({mixed.sky.get(), mixed.far.get(), mixed.ground.get()})), c.hash)
            << "land " << static_cast<int>(c.land);
    }
}

TEST(BackdropArt, GroundStripsAreSolidBelowAndOpenAbove) {
    for (const Land land : landOrder()) {
        for (const SkyKey key : {SkyKey::night, SkyKey::noon}) {
            const auto ground = Backdrops::forLand(land).ground(shippedLandPalettes().palette(land, key));
            ASSERT_TRUE(ground);
            ASSERT_EQ(ground->width(), 220);
            ASSERT_EQ(ground->height(), 6);
            for (int x = 0; x < 220; ++x) {
                // Row 0 must be clear and rows 3 to 5 solid. Rows 1 and 2 are left unchecked,
                // which gives each land room for its own uneven edge.
                ASSERT_EQ(ground->pixel(x, 0).a, 0) << static_cast<int>(land) << " " << x;
                for (int y = 3; y < 6; ++y) {
                    ASSERT_EQ(ground->pixel(x, y).a, 255) << static_cast<int>(land) << " " << x << "," << y;
                }
            }
        }
    }
}

TEST(BackdropArt, PoolAndRing) {
    // A radius of 0 covers nothing, so there is no pool and no empty image.
    EXPECT_FALSE(StaticArt::pool(5, 5, 0, 2, "#ffffff"));
    // The centre 10.5, 4.5 is the middle of pixel 10, 4. Radii of 3 and 2 reach that far to both
    // sides, so the image starts at 7, 2 and measures 2 x 3 + 1 = 7 by 2 x 2 + 1 = 5.
    const auto pool = StaticArt::pool(10.5, 4.5, 3, 2, "#204060");
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->x, 7);
    EXPECT_EQ(pool->top, 2);
    EXPECT_EQ(pool->width, 7);
    EXPECT_EQ(pool->height, 5);
    const auto& image = *pool->image;
    const auto centre = image.pixel(3, 2);
    EXPECT_EQ(centre, (raster::Pixel{0x20, 0x40, 0x60, 255}));
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 7; ++j) {
            // Each pixel equals the one opposite through the centre, and no alpha exceeds the
            // centre's.
            EXPECT_EQ(image.pixel(j, i), image.pixel(6 - j, 4 - i));
            EXPECT_LE(image.pixel(j, i).a, centre.a);
        }
    }
    // A colour that cannot be read ends the process, so callers have to pass well-formed text.
    EXPECT_DEATH(StaticArt::pool(1, 1, 1, 1, "#zzzzzz"), "bad color #zzzzzz");

    // A ring needs at least one pixel inside its border; a width of 2 has none.
    EXPECT_FALSE(StaticArt::ring(2, 5, RGBA(1, 2, 3, 255)));
    const auto ring = StaticArt::ring(3, 3, RGBA(200, 100, 50, 128));
    ASSERT_TRUE(ring);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // In a 3 x 3 ring the eight border pixels take the colour's alpha and the middle stays
            // clear.
            EXPECT_EQ(ring->pixel(j, i).a, i == 1 && j == 1 ? 0 : 128) << j << "," << i;
        }
    }
}

TEST(FarCanvas, HazeThickensTowardsTheHorizon) {
    SkyPalette::Haze none{RGBA(100, 200, 50, 255), 0};
    SkyPalette::Haze full{RGBA(100, 200, 50, 255), 1};
    // Fills the canvas with opaque black and draws nothing from the generator, so any colour in
    // the result comes from the haze.
    const auto draw = [](Bitmap& b, Mulberry32&) { b.fill(0, 0, 220, 39, StaticArt::color(RGBA(0, 0, 0, 255))); };
    const auto clear = FarCanvas::bake(1, none, true, draw);
    const auto hazy = FarCanvas::bake(1, full, true, draw);
    // The rows lie on both sides of the haze band's edges: 19 and 36 are just outside it, 20 and
    // 35 just inside.
    for (int y : {0, 19, 20, 35, 36, 38}) {
        EXPECT_EQ(clear->pixel(50, y), (raster::Pixel{0, 0, 0, 255})) << y;
    }
    // The haze grows over the 16 rows from 20 to 35, measured at the middle of a row. Row 35 gets
    // 15.5 / 16 of the green 200, which is 193.75 and rounds to 194; row 20 gets 0.5 / 16, which
    // is 6.25 and rounds to 6.
    EXPECT_EQ(hazy->pixel(50, 35).g, roundToByte(200 * 15.5 / 16));
    EXPECT_EQ(hazy->pixel(50, 20).g, roundToByte(200 * 0.5 / 16));
    EXPECT_EQ(hazy->pixel(50, 36), (raster::Pixel{0, 0, 0, 255}));
    EXPECT_EQ(hazy->pixel(50, 19), (raster::Pixel{0, 0, 0, 255}));
    // The same fill without repeated edges fades at the border.
    const auto soft = FarCanvas::bake(1, none, false, draw);
    EXPECT_LT(soft->pixel(0, 0).a, 255);
    EXPECT_EQ(soft->pixel(110, 19).a, 255);
}

TEST(LandArt, MotesConsumeTheirDrawsEvenWhenInvisible) {
    SkyPalette palette = SkyPalette::night();
    // An alpha of 0 makes the motes invisible, the case in which skipping their draws would be
    // tempting.
    palette.starAlpha = 0;
    Bitmap bitmap(220, 39);
    Mulberry32 rng(7);
    LandArt::motes(bitmap, palette, rng, [](int, int) { return true; });
    Mulberry32 expected(7);
    for (int i = 0; i < 32; ++i) {
        expected.next();
    }
    // Equal states mean exactly 32 draws were used. If the number depended on the alpha, anything
    // drawn later from the same generator would move between one palette and another.
    EXPECT_EQ(rng.state(), expected.state());
    EXPECT_EQ(bitmap.bytes(), std::vector<std::uint8_t>(220 * 39 * 4, 0));
}

TEST(SceneryBaker, OnlyTheNewestBakeIsAccepted) {
    ManualExecutor worker;
    ManualExecutor main;
    // Declared outside the baker's block, because the callback writes here and the count is read
    // after the baker is gone.
    std::vector<SceneryBaker::Result> accepted;
    auto palettes = std::make_shared<const LandPalettes>(shippedLandPalettes());
    {
        // Jobs run when the test calls the executors, so it can choose what happens between a
        // bake's end and its delivery.
        SceneryBaker baker(worker, main, [&](const SceneryBaker::Result& r) { accepted.push_back(r); });
        baker.start(Land::forest, palettes, nullptr);
        baker.start(Land::beach, palettes, nullptr);
        // The newer bake finishes first; the older one arrives late and is dropped.
        std::thread second([&] {
            worker.runNext();
            worker.runNext();
        });
        // Joining first ensures both bakes have finished before the main queue is drained. The
        // results are made on the other thread but accepted on this one.
        second.join();
        main.runAll();
        // Two bakes were started and both ran, yet only the one from the latest start may arrive.
        ASSERT_EQ(accepted.size(), 1u);
        EXPECT_EQ(accepted[0].land, Land::beach);
        ASSERT_TRUE(accepted[0].still);
        ASSERT_TRUE(accepted[0].sky);
        EXPECT_EQ(accepted[0].sky->land(), Land::beach);

        // Without land palettes: the ruins still, and the ruins' sky from the sky palettes.
        baker.start(Land::mountain, nullptr, std::make_shared<const SkyPalettes>(shippedLandPalettes().sky));
        worker.runAll();
        // The mountain's bake has already run when this start supersedes it, so its result has to
        // be refused at delivery; a check at the start of the job would come too early.
        baker.start(Land::dungeon, nullptr, nullptr);
        main.runAll();
        EXPECT_EQ(accepted.size(), 1u) << "superseded before it reached the main thread";
        worker.runAll();
        main.runAll();
        ASSERT_EQ(accepted.size(), 2u);
        // The dungeon was asked for, but without land palettes the still falls back to the ruins.
        // With no sky palettes either, the sky is null, so receivers must handle a still without a
        // sky.
        EXPECT_EQ(accepted[1].still->land, Land::ruins);
        EXPECT_FALSE(accepted[1].sky);

        baker.start(Land::forest, palettes, nullptr);
        // The worker is run but the main queue is not, so a finished result is still waiting when
        // the baker is destroyed at the end of this block.
        worker.runAll();
    }
    // The baker is gone: its result is dropped, not delivered to a dead owner.
    main.runAll();
    // Still two: the queued delivery ran after the baker's end and did not call the callback.
    EXPECT_EQ(accepted.size(), 2u);
}

}  // namespace
}  // namespace kestrovan
