/*
 * Drives the strip's sky cycle through its life with a clock, timers, queues and system notices
 * that the tests move by hand. Switching the cycle on sets up a location, a midnight timer and a
 * bake on the worker; the result comes back over the main queue, and a render is reported only
 * while the sky is visible. The tests follow what triggers a render, which late results are
 * dropped, and what is torn down on switching off. A separate table checks how the next local
 * midnight is found around clock changes.
 */
#include "app/SkyCycle.h"

#include "platform/ManualExecutor.h"
#include "platform/ManualSystemEvents.h"
#include "platform/MemoryUserDefaults.h"
#include "sky/ManualLocationService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

using namespace std::chrono;
using TimePoint = system_clock::time_point;

// Builds an instant from a UTC calendar date and time, so that expectations do not depend on the
// time zone of the machine.
TimePoint utc(int year, unsigned month, unsigned day, int hour, int minute = 0) {
    return sys_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)) + hours(hour) +
           minutes(minute);
}

// Timers the test fires by hand.
struct ManualTimers {
    // Only records what it was asked for. No time passes in it, so a test reads the interval and
    // runs the action itself.
    struct Timer final : RepeatingTimer {
        double interval = 0;
        bool repeats = false;
        std::function<void()> action;
        bool valid = true;
        void invalidate() override { valid = false; }
    };
    // Keeps invalidated timers too, so that its size tells how many were ever made.
    std::vector<std::shared_ptr<Timer>> made;

    // The returned function holds a pointer to this object, which therefore has to outlive the
    // cycle that uses it.
    SkyCycle::MakeTimer factory() {
        return [this](double interval, bool repeats, std::function<void()> action) {
            auto timer = std::make_shared<Timer>();
            timer->interval = interval;
            timer->repeats = repeats;
            timer->action = std::move(action);
            made.push_back(timer);
            return timer;
        };
    }
    // In these tests the repeating timer is the minute tick and the one that does not repeat is
    // the next midnight.
    std::vector<std::shared_ptr<Timer>> running(bool repeats) const {
        std::vector<std::shared_ptr<Timer>> found;
        for (const auto& timer : made) {
            if (timer->valid && timer->repeats == repeats) {
                found.push_back(timer);
            }
        }
        return found;
    }
    // Fires the one running timer of that kind, as the main loop would.
    void fire(bool repeats) const {
        const auto timers = running(repeats);
        ASSERT_EQ(timers.size(), 1u);
        // A one-shot timer is spent before its action runs. The midnight action schedules its
        // successor, and without this step running(false) would find two timers afterwards.
        if (!repeats) {
            timers[0]->valid = false;
        }
        timers[0]->action();
    }
};

// A zone whose offset changes once, at `switchAt`.
struct SteppingZone final : SystemTimeZone {
    std::int64_t before = 0;
    std::int64_t after = 0;
    TimePoint switchAt;
    SteppingZone(std::int64_t before, std::int64_t after, TimePoint switchAt)
        : before(before), after(after), switchAt(switchAt) {}
    // The new offset holds from switchAt itself onwards. Offsets are seconds east of UTC, and
    // equal values make a zone that does not change.
    TimeZoneReading at(TimePoint instant) const override {
        return {"Test/Stepping", instant < switchAt ? before : after};
    }
};

// Holds the cycle and all it depends on. The cycle is the last member and so is destroyed first,
// while the queues, notices and timers it was given still exist.
struct SkyCycleFixture : ::testing::Test {
    ManualExecutor main;
    ManualExecutor worker;
    ManualSystemEvents system;
    ManualTimeNotices time;
    ManualTimeZone zone{"Europe/Lisbon", 0};
    MemoryUserDefaults defaults;
    ManualTimers timers;
    // The cycle reads this through a callback. Moving it changes the time but fires no timer.
    TimePoint now = utc(2026, 6, 21, 12);
    int zoneRereads = 0;
    // Null until the location asks for its service, which happens in work queued on main.
    std::shared_ptr<ManualLocationService> service;
    // Each report in order; an entry without a value says that there is no sky to show.
    std::vector<std::optional<SkyRender>> renders;
    std::vector<std::optional<SkyLocation::Source>> sources;
    std::unique_ptr<SkyCycle> cycle;

    // Without palettes the cycle gets neither sky nor land palettes; the rest is wired the same.
    explicit SkyCycleFixture(bool withPalettes = true) {
        cycle = std::make_unique<SkyCycle>(
            withPalettes ? SkyPalettes::bundled() : std::nullopt, withPalettes ? LandPalettes::bundled() : std::nullopt,
            SkyCycle::Services{main, worker, system, time, zone, [this] { ++zoneRereads; }}, timers.factory(),
            [this] {
                return std::make_unique<SkyLocation>(
                    SkyCoordinateStore(defaults), std::nullopt, zone, main,
                    [this] { return service = std::make_shared<ManualLocationService>(); }, [this] { return now; });
            },
            [this] { return now; });
        // Set before a test switches the cycle on, because the location's source is reported
        // during setEnabled() itself.
        cycle->onRender = [this](const std::optional<SkyRender>& render) { renders.push_back(render); };
        cycle->onSourceChange = [this](const std::optional<SkyLocation::Source>& source) { sources.push_back(source); };
    }

    // Runs the bakes, then delivers their results on the main queue.
    void finishBakes() {
        // The worker goes first, since its bakes post the results that main then delivers. Running
        // main also carries out the location's queued start.
        worker.runAll();
        main.runAll();
    }
};

// Being switched on is enough to bake and to schedule midnight, but a render and the minute timer
// also need the sky to be visible. Hiding it stops the timer and keeps the bakes, so showing it
// again renders at once without new work. A wake of the system renders only while visible.
TEST_F(SkyCycleFixture, RendersOnlyWhileOnAndVisibleAndTicksEveryMinuteOnlyWhileSeen) {
    cycle->setEnabled(true, false);
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_TRUE(sources[0].has_value()) << "the zone's place is reported at once";
    EXPECT_EQ(timers.running(false).size(), 1u) << "midnight is scheduled";
    finishBakes();
    ASSERT_TRUE(cycle->bakes());
    EXPECT_TRUE(renders.empty()) << "baked, but nothing shows the sky";
    EXPECT_TRUE(timers.running(true).empty());

    cycle->setVisible(true);
    ASSERT_EQ(renders.size(), 1u);
    ASSERT_TRUE(renders[0]);
    EXPECT_EQ(renders[0]->revision, 1);
    EXPECT_TRUE(renders[0]->objects);
    EXPECT_FALSE(renders[0]->fade);
    // The moment's date is in seconds since the epoch, taken from the cycle's clock.
    EXPECT_EQ(renders[0]->moment.date, duration<double>(now.time_since_epoch()).count());
    EXPECT_GT(renders[0]->moment.sun.elevation, 30) << "midsummer noon in Lisbon";
    ASSERT_EQ(timers.running(true).size(), 1u);
    EXPECT_EQ(timers.running(true)[0]->interval, 60);

    now += minutes(1);
    timers.fire(true);
    ASSERT_EQ(renders.size(), 2u);
    EXPECT_EQ(renders[1]->revision, 2);

    cycle->setVisible(false);
    EXPECT_TRUE(timers.running(true).empty());
    EXPECT_TRUE(cycle->bakes()) << "the bakes stay while hidden";
    system.wake();
    EXPECT_EQ(renders.size(), 2u);
    cycle->setVisible(true);
    EXPECT_EQ(renders.size(), 3u);
    system.wake();
    EXPECT_EQ(renders.size(), 4u);
}

// Switching off does not take a queued bake back, so two are waiting after on, off, on. The older
// one runs first and has to be ignored although the cycle is on again.
TEST_F(SkyCycleFixture, OnlyTheNewestBakeOfTheCurrentSwitchOnIsUsed) {
    cycle->setVisible(true);
    // A bake of an earlier switch-on finishing late is dropped.
    cycle->setEnabled(true, false);
    cycle->setEnabled(false, false);
    cycle->setEnabled(true, false);
    EXPECT_EQ(worker.waiting(), 2u);
    // Drops whatever was reported up to here, so that the counts below cover only the bakes.
    renders.clear();
    worker.runNext();
    main.runAll();
    EXPECT_TRUE(renders.empty());
    EXPECT_FALSE(cycle->bakes());
    finishBakes();
    ASSERT_EQ(renders.size(), 1u);

    // Two land changes in a row: only the second land is shown.
    cycle->setLand(Land::forest, false);
    cycle->setLand(Land::beach, false);
    cycle->setLand(Land::beach, false);
    EXPECT_EQ(worker.waiting(), 2u) << "an unchanged land bakes nothing";
    // Both bakes finish, but just one render is added: forest was already outdated by beach.
    finishBakes();
    ASSERT_EQ(renders.size(), 2u);
    EXPECT_EQ(renders[1]->bakes->land(), Land::beach);
    EXPECT_EQ(cycle->bakes()->land(), Land::beach);
}

// The start of a location is queued on main, not done inside setEnabled(). Switching off before
// the queue runs has to cancel it, or a service would be created for a cycle that is off.
TEST_F(SkyCycleFixture, ALocationIsStartedOnlyForTheSwitchOnThatMadeIt) {
    cycle->setEnabled(true, false);
    cycle->setEnabled(false, false);
    main.runAll();
    EXPECT_FALSE(service) << "switched off before the start came round";

    // The second argument allows the permission prompt. The request comes only after the service
    // has finished its refresh.
    cycle->setEnabled(true, true);
    main.runAll();
    ASSERT_TRUE(service);
    EXPECT_EQ(service->pendingRefreshes(), 1u);
    // The prompt is asked for only when allowed and the permission was never given.
    service->completeRefreshes();
    main.runAll();
    EXPECT_EQ(service->authorizationRequests, 1);
}

// The fade belongs to one reported render. current() keeps the same revision without the fade, so
// that whoever reads it later does not start the fade again.
TEST_F(SkyCycleFixture, ALandChangeFromPlayFadesInOnceAndIsStoredWithoutTheFade) {
    cycle->setEnabled(true, false);
    cycle->setVisible(true);
    finishBakes();
    cycle->setLand(Land::forest, true);
    finishBakes();
    ASSERT_EQ(renders.size(), 2u);
    EXPECT_TRUE(renders[1]->fade);
    ASSERT_TRUE(cycle->current());
    EXPECT_FALSE(cycle->current()->fade);
    EXPECT_EQ(cycle->current()->revision, renders[1]->revision);
    // The minute tick renders the same land again, this time without a fade.
    timers.fire(true);
    EXPECT_FALSE(renders[2]->fade);

    // A fade whose render could not be shown is used up all the same.
    cycle->setVisible(false);
    cycle->setLand(Land::mountain, true);
    // The sky is hidden, so this bake produces no render but still uses up the fade; the render on
    // showing it again is plain.
    finishBakes();
    cycle->setVisible(true);
    ASSERT_EQ(renders.size(), 4u);
    EXPECT_FALSE(renders[3]->fade);
}

// Switching off stops both timers, removes the observers, drops the bakes and reports an empty
// render and source. The bake still queued at that moment must not report anything later.
TEST_F(SkyCycleFixture, SwitchingOffTearsDownAndReportsNoneWithoutTurningTheRevisionBack) {
    cycle->setEnabled(true, false);
    cycle->setVisible(true);
    finishBakes();
    EXPECT_EQ(system.observerCount(), 1u);
    EXPECT_EQ(time.observerCount(), 2u);

    cycle->setLand(Land::forest, false);  // still baking when switched off
    cycle->setEnabled(false, false);
    ASSERT_FALSE(renders.empty());
    EXPECT_FALSE(renders.back().has_value());
    EXPECT_FALSE(sources.back().has_value());
    EXPECT_FALSE(cycle->current());
    EXPECT_FALSE(cycle->bakes());
    EXPECT_EQ(system.observerCount(), 0u);
    EXPECT_EQ(time.observerCount(), 0u);
    EXPECT_TRUE(timers.running(true).empty());
    EXPECT_TRUE(timers.running(false).empty());
    const auto reported = renders.size();
    finishBakes();
    // A land set while off starts no bake but is remembered: the next switch-on bakes beach, not
    // forest.
    cycle->setLand(Land::beach, false);
    cycle->setVisible(true);
    EXPECT_EQ(renders.size(), reported);
    EXPECT_EQ(worker.waiting(), 0u) << "nothing bakes while off";

    cycle->setEnabled(true, false);
    finishBakes();
    ASSERT_TRUE(renders.back());
    // The first render had revision 1. Neither the empty report nor the dropped forest bake used
    // up a number, so the next is 2.
    EXPECT_EQ(renders.back()->revision, 2) << "revisions carry on past the switch-off";
    EXPECT_EQ(renders.back()->bakes->land(), Land::beach);
}

TEST_F(SkyCycleFixture, ATimeZoneChangeRendersOnceAfterTheLocationWasTold) {
    cycle->setEnabled(true, false);
    cycle->setVisible(true);
    finishBakes();
    // The location decides once it knows whether location services are on.
    ASSERT_TRUE(service);
    service->completeRefreshes();
    main.runAll();
    // Cleared once the location has settled, so that the counts below belong to the zone change
    // alone.
    renders.clear();
    sources.clear();
    // The zone has to change before the notice is sent, because the cycle reads it in response.
    zone.set("Asia/Tokyo", 9 * 3600);
    time.timeZoneChanged();
    EXPECT_EQ(zoneRereads, 1);
    ASSERT_EQ(renders.size(), 1u);
    ASSERT_EQ(sources.size(), 1u) << "the location moved to the new zone's place";
    // Working out the events for the newly reported place shows the order: had the cycle rendered
    // before telling the location, they would be those of the old place.
    EXPECT_EQ(renders[0]->moment.events,
              SkyMoment::at(renders[0]->moment.date, sources[0]->coordinate(), *SkyPalettes::bundled()).events);

    // A clock change renders and schedules midnight again.
    const auto midnights = timers.made.size();
    // A changed clock makes the planned wait until midnight wrong, so exactly one new timer is
    // made along with the render.
    time.clockChanged();
    EXPECT_EQ(renders.size(), 2u);
    EXPECT_EQ(timers.made.size(), midnights + 1);
}

TEST_F(SkyCycleFixture, MidnightRendersAndSchedulesTheNextOneAcrossADaylightSavingChange) {
    // Clocks go forward at 01:00 UTC on 29 March, from UTC+1 to UTC+2.
    SteppingZone berlin(3600, 7200, utc(2026, 3, 29, 1));
    // Replaces the fixture's cycle with one in the stepping zone. It gets no land palettes, and it
    // renders all the same.
    cycle = std::make_unique<SkyCycle>(
        SkyPalettes::bundled(), std::nullopt, SkyCycle::Services{main, worker, system, time, berlin}, timers.factory(),
        [this, &berlin] {
            return std::make_unique<SkyLocation>(SkyCoordinateStore(defaults), std::nullopt, berlin, main,
                                                 [] { return std::make_shared<ManualLocationService>(); });
        },
        [this] { return now; });
    cycle->onRender = [this](const std::optional<SkyRender>& render) { renders.push_back(render); };
    now = utc(2026, 3, 28, 12);
    cycle->setEnabled(true, false);
    cycle->setVisible(true);
    finishBakes();
    ASSERT_EQ(timers.running(false).size(), 1u);
    // Noon UTC is 13:00 local at UTC+1, which leaves 11 hours to midnight.
    EXPECT_EQ(timers.running(false)[0]->interval, 11 * 3600) << "local midnight is 23:00 UTC";

    now = utc(2026, 3, 28, 23);
    const auto before = renders.size();
    timers.fire(false);
    EXPECT_EQ(renders.size(), before + 1);
    ASSERT_EQ(timers.running(false).size(), 1u);
    // From 23:00 UTC on the 28th to 22:00 UTC on the 29th, since the next local midnight already
    // falls under UTC+2.
    EXPECT_EQ(timers.running(false)[0]->interval, 23 * 3600) << "the short day";

    // Fired a little early: the next midnight is still at least a second away.
    now = utc(2026, 3, 29, 22) - milliseconds(300);
    timers.fire(false);
    // Midnight is 0.3 s away, but the wait is held at one second, so an early timer does not fire
    // again in quick succession.
    EXPECT_EQ(timers.running(false)[0]->interval, 1);
}

// The result is strictly later than now, so at midnight itself it is the next day's. At five hours
// west, 03:00 UTC is 22:00 local and midnight comes at 05:00 UTC. In the last case 23:30 UTC is
// 00:30 local, between the two midnights of 25 October; the second, at 00:00 UTC, is passed over
// because that day has already begun.
TEST(SkyCycleMidnight, IsTheFirstLocalMidnightAfterNow) {
    struct Case {
        const char* name;
        SteppingZone zone;
        TimePoint now;
        TimePoint expected;
    };
    const Case cases[] = {
        {"no change, east of Greenwich",
         {3600, 3600, utc(2000, 1, 1, 0)},
         utc(2026, 7, 1, 22, 59),
         utc(2026, 7, 1, 23)},
        {"exactly at midnight: the next one", {0, 0, utc(2000, 1, 1, 0)}, utc(2026, 7, 1, 0), utc(2026, 7, 2, 0)},
        {"west of Greenwich", {-5 * 3600, -5 * 3600, utc(2000, 1, 1, 0)}, utc(2026, 7, 1, 3), utc(2026, 7, 1, 5)},
        {"forward at 02:00 local", {3600, 7200, utc(2026, 3, 29, 1)}, utc(2026, 3, 29, 0), utc(2026, 3, 29, 22)},
        // 00:00 becomes 01:00: midnight does not exist, the day starts at the end of the gap.
        {"forward at midnight", {-4 * 3600, -3 * 3600, utc(2026, 9, 6, 4)}, utc(2026, 9, 5, 12), utc(2026, 9, 6, 4)},
        // 01:00 becomes 00:00 again: the first of the two midnights.
        {"back at 01:00 to midnight", {3600, 0, utc(2026, 10, 25, 0)}, utc(2026, 10, 24, 12), utc(2026, 10, 24, 23)},
        {"between two midnights: the next day's",
         {3600, 0, utc(2026, 10, 25, 0)},
         utc(2026, 10, 24, 23, 30),
         utc(2026, 10, 26, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SkyCycle::nextMidnight(c.now, c.zone), c.expected);
    }
}

// TEST_F builds its fixture without arguments, so leaving out the palettes takes a class of its
// own.
struct SkyCycleWithoutPalettes : SkyCycleFixture {
    SkyCycleWithoutPalettes() : SkyCycleFixture(false) {}
};

// The location does not need palettes, so its source is still reported. With nothing to bake, the
// minute timer is not started either, even though the cycle is on and visible.
TEST_F(SkyCycleWithoutPalettes, StillReportsThePlaceButNeverBakesOrRenders) {
    cycle->setEnabled(true, false);
    cycle->setVisible(true);
    cycle->setLand(Land::forest, true);
    finishBakes();
    EXPECT_EQ(sources.size(), 1u);
    EXPECT_TRUE(renders.empty());
    EXPECT_EQ(worker.waiting(), 0u);
    EXPECT_TRUE(timers.running(true).empty());
}

}  // namespace
}  // namespace kestrovan
