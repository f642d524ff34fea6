/*
 * Feeds timed observations to two gates that keep brief changes on the desktop from taking effect
 * at once. Time is a number of seconds handed in with each call, so nothing here waits or reads a
 * clock. Each row starts with a new gate, plays its updates in rising time order and then compares
 * the resulting state.
 */
#include "placement/Gates.h"

#include "placement/Printing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrovan {
namespace {

const Rect R{600, 922, 312, 60};
// One point to the right is enough to count as a different candidate and restart the wait.
const Rect moved{601, 922, 312, 60};

struct Sighting {
    double at;
    // Empty when no candidate was seen at that time.
    std::optional<Rect> candidate;
};

IslandGate fed(const std::vector<Sighting>& sightings) {
    IslandGate gate;
    for (const auto& s : sightings) {
        gate.update(s.candidate, s.at);
    }
    return gate;
}

TEST(IslandGate, AcceptsAfterTwoSteadySecondsAndDropsTwoSecondsAfterItVanished) {
    struct Case {
        std::string name;
        std::vector<Sighting> sightings;
        std::optional<Rect> island;
        // When the pending acceptance or removal falls due; empty when nothing is pending.
        std::optional<double> deadline;
    };
    // The wait runs from the first sighting of the same rectangle: moved, first seen at 1.5, is
    // due at 3.5. After R is accepted, moved seen at 2.5 sets the deadline to 4.5 while R stays.
    // Missing from 10 on, R is kept at 11.9 and dropped at 12.
    const std::vector<Case> cases = {
        {"fresh", {}, std::nullopt, std::nullopt},
        {"first sighting", {{0, R}}, std::nullopt, 2},
        {"not yet at 1.9", {{0, R}, {1, R}, {1.9, R}}, std::nullopt, 2},
        {"accepted at 2.0", {{0, R}, {1, R}, {2.0, R}}, R, std::nullopt},
        {"moved: old one kept", {{0, R}, {2, R}, {2.5, moved}}, R, 4.5},
        {"moved before acceptance", {{0, R}, {1, R}, {1.5, moved}, {3.4, moved}}, std::nullopt, 3.5},
        {"moved, accepted at 3.5", {{0, R}, {1, R}, {1.5, moved}, {3.5, moved}}, moved, std::nullopt},
        {"gap shorter than two seconds", {{0, R}, {2, R}, {10, std::nullopt}, {11, R}, {20, R}}, R, std::nullopt},
        {"vanished", {{0, R}, {2, R}, {10, std::nullopt}}, R, 12},
        {"still missing at 11.9", {{0, R}, {2, R}, {10, std::nullopt}, {11.9, std::nullopt}}, R, 12},
        {"dropped at 12", {{0, R}, {2, R}, {10, std::nullopt}, {12, std::nullopt}}, std::nullopt, std::nullopt},
        {"candidate gone before acceptance", {{0, R}, {1, std::nullopt}}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const IslandGate gate = fed(c.sightings);
        EXPECT_EQ(gate.island, c.island) << c.name;
        EXPECT_EQ(gate.deadline(), c.deadline) << c.name;
    }
}

TEST(TallWindowGate, BlocksWhileFreshAndBrieflyAfterAShortVisit) {
    struct Case {
        std::string name;
        std::vector<std::pair<double, bool>> updates;
        // Asked after all updates were fed, so these show the gate's final state at several times.
        std::vector<std::pair<double, bool>> blocks;
    };
    // A window tall since 0 blocks up to and including 10. If it goes at 5, blocking lasts until
    // just before 7; a visit of exactly ten seconds still gets those two seconds, one of twelve
    // does not. A return at 6 starts ten new seconds, up to 16.
    const std::vector<Case> cases = {
        {"fresh gate", {}, {{0, false}, {100, false}}},
        {"steady tall window", {{0, true}, {5, true}}, {{0, true}, {10, true}, {10.1, false}}},
        {"short visit", {{0, true}, {5, false}}, {{5, true}, {6.9, true}, {7, false}}},
        {"visit of exactly ten seconds", {{0, true}, {10, false}}, {{11.9, true}, {12, false}}},
        {"long visit", {{0, true}, {12, false}}, {{12, false}, {13, false}}},
        {"reappears after a short visit", {{0, true}, {5, false}, {6, true}}, {{16, true}, {16.1, false}}},
        {"not tall without a visit", {{3, false}}, {{3, false}}},
    };
    for (const auto& c : cases) {
        TallWindowGate gate;
        for (const auto& [at, tall] : c.updates) {
            gate.update(tall, at);
        }
        for (const auto& [at, blocked] : c.blocks) {
            EXPECT_EQ(gate.blocks(at), blocked) << c.name << " at " << at;
        }
    }
}

}  // namespace
}  // namespace kestrovan
