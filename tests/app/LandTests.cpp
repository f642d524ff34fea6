/*
 * Checks how the land on show is chosen and how its picture is loaded. LandTracker turns the
 * highest stage reached, or an override, into a land and returns a LandChange when that land
 * differs from the last one reported. LandStillLoader takes such a change and either bakes the
 * still within the call or bakes it on a worker and delivers it through the main queue; both ways
 * end in onReady. The tests run both queues by hand, so that bakes can finish in a chosen order,
 * fail, or outlast their loader.
 */
#include "app/LandStillLoader.h"
#include "app/LandTracker.h"
#include "platform/ManualExecutor.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace kestrovan {

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of Land. In the
// unnamed namespace below it would not be found, and a failed comparison would not show the land's
// raw value.
void PrintTo(Land land, std::ostream* os) {
    *os << rawValue(land);
}

void PrintTo(const LandChange& change, std::ostream* os) {
    *os << "{" << rawValue(change.land) << ", fromBatch " << change.fromBatch << ", revision " << change.revision
        << "}";
}

namespace {

// --- LandTracker

struct TrackerStep {
    std::optional<std::int64_t> maxStage;  // none: no game yet
    std::optional<Land> override;
    // Passed to update() and expected back unchanged in the LandChange.
    bool fromBatch;
    // None when the step leaves the land as it was, so that update() has nothing to report.
    std::optional<LandChange> expected;
};

// One tracker goes through all the steps, so each expectation rests on the steps before it and a
// new step in the middle shifts the later revisions. With a boss every 20 stages, a maxStage of 20
// is still in the first land, 21 opens the second, and 101 is past five lands of 20 stages and so
// back at the first.
TEST(LandTracker, ReportsTheFirstLandAndThenOnlyChangesWithTheOverrideWinning) {
    const Rules rules;  // a boss every 20 stages: 1-20 ruins, 21-40 forest, 41-60 mountain ...
    const std::vector<TrackerStep> steps{
        // The first report comes even for the ruins, and only once.
        {std::nullopt, std::nullopt, false, LandChange{Land::ruins, false, 1}},
        {std::nullopt, std::nullopt, true, std::nullopt},
        {20, std::nullopt, true, std::nullopt},
        {21, std::nullopt, true, LandChange{Land::forest, true, 2}},
        {40, std::nullopt, false, std::nullopt},
        // The override wins whatever the game, and without one.
        {41, Land::dungeon, false, LandChange{Land::dungeon, false, 3}},
        {81, Land::dungeon, true, std::nullopt},
        {std::nullopt, Land::dungeon, false, std::nullopt},
        {std::nullopt, Land::beach, false, LandChange{Land::beach, false, 4}},
        // Dropping it goes back to the game's land; the lands repeat after the fifth.
        {101, std::nullopt, true, LandChange{Land::ruins, true, 5}},
        {std::nullopt, std::nullopt, false, std::nullopt},
        {61, std::nullopt, false, LandChange{Land::beach, false, 6}},
    };
    LandTracker tracker;
    EXPECT_EQ(tracker.land, std::nullopt);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const TrackerStep& step = steps[i];
        std::optional<GameState> state;
        // Without a maxStage the state stays empty and update() gets a null pointer, the case of
        // no game yet.
        if (step.maxStage) {
            state.emplace(HeroClass::warrior, 1);
            state->run.maxStage = *step.maxStage;
        }
        // The override is a plain field that update() reads, so it has to be set before the call.
        tracker.override = step.override;
        const std::int64_t before = tracker.revision;
        const auto change = tracker.update(state ? &*state : nullptr, rules, step.fromBatch);
        EXPECT_EQ(change, step.expected) << "step " << i;
        // The revision counts reports, not calls: it goes up by one with a change and stays put
        // without one.
        EXPECT_EQ(tracker.revision, change ? before + 1 : before) << "step " << i;
        ASSERT_TRUE(tracker.land.has_value()) << "step " << i;
        if (change) {
            EXPECT_EQ(*tracker.land, change->land) << "step " << i;
        }
    }
}

// With a boss every 5 stages, a maxStage of 6 is the first stage of the second land, the forest.
// At the spacing of 20 used above it would still be the ruins, so a fixed spacing in the tracker
// would fail here.
TEST(LandTracker, FollowsTheRulesBossSpacing) {
    Rules rules;
    rules.bossEvery = 5;
    GameState state(HeroClass::mage, 7);
    state.run.maxStage = 6;
    LandTracker tracker;
    EXPECT_EQ(tracker.update(&state, rules, false), (LandChange{Land::forest, false, 1}));
}

// --- LandStillLoader

// An executor whose waiting items the test runs in any order.
class ShuffleExecutor final : public Executor {
public:
    void post(std::function<void()> work) override { items_.push_back(std::move(work)); }
    void runOldest() { run(items_.begin()); }
    void runNewest() { run(std::prev(items_.end())); }
    std::size_t waiting() const { return items_.size(); }

private:
    // Takes the item out of the queue before calling it, so that work which posts more work cannot
    // disturb the iterator, and waiting() no longer counts the item being run.
    void run(std::deque<std::function<void()>>::iterator at) {
        ASSERT_NE(at, items_.end());
        auto work = std::move(*at);
        items_.erase(at);
        work();
    }
    std::deque<std::function<void()>> items_;
};

// The first two are requests to the loader, the next two let the worker finish one bake, and
// deliver empties the main queue.
enum class Op { loadNow, load, bakeOldest, bakeNewest, deliver };
struct LoaderStep {
    Op op;
    Land land = Land::ruins;  // for loadNow and load
};

struct LoaderCase {
    std::string name;
    // Lands whose bake returns null.
    std::set<Land> failing;
    std::vector<LoaderStep> steps;
    // The lands passed to onReady, in order.
    std::vector<Land> delivered;
    // The land whose still the loader holds at the end; none would mean it holds no still.
    std::optional<Land> current;
};

TEST(LandStillLoader, OnlyTheNewestRequestCanDeliver) {
    using enum Op;
    // Requests are numbered as they are made. In the reverse finish, forest is request 1 and beach
    // request 2; beach is baked first, forest after it, and only beach reaches onReady. In the
    // failed newer bake, mountain gives no still, yet it has already outdated forest, so the ruins
    // loaded at the start remain.
    const std::vector<LoaderCase> cases{
        {"now bakes at once", {}, {{loadNow, Land::forest}}, {Land::forest}, Land::forest},
        {"background bake lands on the main queue",
         {},
         {{loadNow, Land::ruins}, {load, Land::forest}, {bakeOldest}, {deliver}},
         {Land::ruins, Land::forest},
         Land::forest},
        {"reverse finish keeps only the second",
         {},
         {{load, Land::forest}, {load, Land::beach}, {bakeNewest}, {bakeOldest}, {deliver}},
         {Land::beach},
         Land::beach},
        {"in-order finish keeps only the second",
         {},
         {{load, Land::forest}, {load, Land::beach}, {bakeOldest}, {bakeOldest}, {deliver}},
         {Land::beach},
         Land::beach},
        {"a failed newer bake supersedes an older success",
         {Land::mountain},
         {{loadNow, Land::ruins}, {load, Land::forest}, {load, Land::mountain}, {bakeOldest}, {bakeOldest}, {deliver}},
         {Land::ruins},
         Land::ruins},
        {"a failed background bake keeps the current still",
         {Land::mountain},
         {{loadNow, Land::ruins}, {load, Land::mountain}, {bakeOldest}, {deliver}},
         {Land::ruins},
         Land::ruins},
        {"a failed now keeps the current still and drops the pending bake",
         {Land::dungeon},
         {{loadNow, Land::ruins}, {load, Land::forest}, {loadNow, Land::dungeon}, {bakeOldest}, {deliver}},
         {Land::ruins},
         Land::ruins},
        {"now after a pending load drops the pending result",
         {},
         {{load, Land::forest}, {loadNow, Land::beach}, {bakeOldest}, {deliver}},
         {Land::beach},
         Land::beach},
        {"a load after a delivered one delivers again",
         {},
         {{load, Land::forest}, {bakeOldest}, {deliver}, {load, Land::beach}, {bakeOldest}, {deliver}},
         {Land::forest, Land::beach},
         Land::beach},
    };

    // Every land's still drawn once; a bake hands out the same one each time.
    std::map<Land, std::shared_ptr<const LandStill>> stills;
    // Baked up front so that the checks below can compare pointers: the same address proves that
    // the loader passes on the very still it was given.
    for (Land land : allCases<Land>()) {
        stills[land] = LandStill::bake(nullptr, land);
        ASSERT_NE(stills[land], nullptr);
    }

    for (const LoaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShuffleExecutor worker;
        ManualExecutor main;
        LandStillLoader loader(worker, main,
                               [&](Land land) { return c.failing.contains(land) ? nullptr : stills.at(land); });
        std::vector<Land> delivered;
        loader.onReady = [&](const LandStillLoader::Still& still, const LandChange& change) {
            EXPECT_EQ(still.get(), stills.at(change.land).get());
            // The loader has to replace its current still before it calls onReady, so that a
            // handler reading current() sees the new one.
            EXPECT_EQ(loader.current().get(), still.get());
            delivered.push_back(change.land);
        };
        std::int64_t requests = 0;
        for (const LoaderStep& step : c.steps) {
            // Revisions start at 1 and go up with each request, as a tracker's would.
            const LandChange change{step.land, true, requests + 1};
            switch (step.op) {
                case loadNow:
                    loader.loadNow(change);
                    ++requests;
                    break;
                case load:
                    loader.load(change);
                    ++requests;
                    break;
                case bakeOldest:
                    worker.runOldest();
                    break;
                case bakeNewest:
                    worker.runNewest();
                    break;
                case deliver:
                    main.runAll();
                    break;
            }
        }
        EXPECT_EQ(delivered, c.delivered);
        // Failed and superseded requests count as well, because each of them outdates the requests
        // before it.
        EXPECT_EQ(loader.generation(), requests);
        EXPECT_EQ(loader.current().get(), c.current ? stills.at(*c.current).get() : nullptr);
        // Nothing may be left behind: each bake was run, and failed or dropped requests are
        // cleared from inFlight() like delivered ones.
        EXPECT_EQ(worker.waiting(), 0u);
        EXPECT_TRUE(loader.inFlight().empty());
    }
}

// The loader goes out of scope while its bake is still queued. The bake runs all the same and
// posts its one result to the main queue, where it has to notice that the loader is gone and leave
// onReady alone. The executors and counters live outside the inner scope because the queued work
// still uses them.
TEST(LandStillLoader, ResultsForAGoneLoaderAreDropped) {
    ShuffleExecutor worker;
    ManualExecutor main;
    int bakes = 0;
    bool delivered = false;
    {
        LandStillLoader loader(worker, main, [&](Land land) {
            ++bakes;
            return LandStill::bake(nullptr, land);
        });
        loader.onReady = [&](const auto&, const auto&) { delivered = true; };
        loader.load(LandChange{Land::forest, false, 1});
        EXPECT_EQ(loader.inFlight(), std::set<std::int64_t>{1});
        EXPECT_EQ(bakes, 0);  // nothing is baked on the calling thread
    }
    worker.runOldest();
    EXPECT_EQ(main.runAll(), 1u);
    EXPECT_EQ(bakes, 1);
    EXPECT_FALSE(delivered);
}

}  // namespace
}  // namespace kestrovan
