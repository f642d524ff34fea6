// The shipped monster art against what the stage plays: every kind's
// animations, the flying and sliding extras, and the height of the idles,
// which sets the sky's number band.

#include "base/Resources.h"
#include "core/Identifiers.h"
#include "hibit/ArtLibrary.h"
#include "scene/MonsterArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

namespace kestrovan {
namespace {

ArtLibrary& shipped() {
    static ArtLibrary library(resourceRoot() / "Art", [](const LogRecord&) {});
    return library;
}

bool ships(const std::string& sprite, const std::string& animation) {
    return shipped().files().contains(sprite + "." + animation);
}

TEST(ShippedMonsterArt, EveryKindHasWhatTheStagePlays) {
    for (const MonsterKind kind : allCases<MonsterKind>()) {
        const std::string sprite(art(kind));
        for (const char* animation : {"idle", "attack", "cue", "hit", "death"}) {
            EXPECT_TRUE(ships(sprite, animation)) << sprite << "." << animation;
        }
        // Attacks and the cues that strike time the blow by their hit frame.
        if (ships(sprite, "attack")) {
            EXPECT_TRUE(shipped().animation(sprite, "attack").hitAt) << sprite;
        }
    }
    // Sliding in, the raised axe and the dive of the flyer.
    for (const char* name : {"wolf.run", "orc.windup", "harpy.fly", "harpy.flyback", "harpy.dive", "harpy.land"}) {
        EXPECT_TRUE(shipped().files().contains(name)) << name;
    }
}

// The number band is one more than the lowest height above the anchor that a
// baked idle frame of the band monsters reaches (outline included). The sun
// at the top of its arc has its centre 9 rows above the horizon and a radius
// of 3, so a band under 12 cuts it off.
TEST(ShippedMonsterArt, IdlesLeaveTheSunItsBand) {
    int lowest = INT_MAX;
    std::string lowestSprite;
    for (const MonsterKind kind : allCases<MonsterKind>()) {
        if (kind == MonsterKind::roachling || kind == MonsterKind::slime || kind == MonsterKind::broodBeetle) {
            continue;
        }
        const std::string sprite(art(kind));
        const ArtAnimation& idle = shipped().animation(sprite, "idle");
        for (std::size_t i = 0; i < idle.frames.size(); ++i) {
            const BakedFrameRef frame = shipped().frame(sprite, "idle", static_cast<std::int64_t>(i), {}, std::nullopt);
            const auto bounds = frame->pixels.opaqueBounds();
            ASSERT_TRUE(bounds) << sprite << " frame " << i;
            const int value = static_cast<int>(frame->pixels.height + idle.anchor.y - idle.height - 1 - bounds->y -
                                               idle.frames[i].dy);
            if (value < lowest) {
                lowest = value;
                lowestSprite = sprite;
            }
        }
    }
    const int band = lowest + 1;
    EXPECT_GE(band, 12) << "set by " << lowestSprite;
    EXPECT_LE(band, 36) << "set by " << lowestSprite;
}

}  // namespace
}  // namespace kestrovan
