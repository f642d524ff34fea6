/*
 * Checks how the place used for the sky is chosen between a device fix and the time zone, and when
 * listeners are told. Control runs in steps that the tests drive by hand: start() or update() asks
 * the service to refresh, completeRefreshes() delivers the answer that triggers a decision, and a
 * granted decision asks for a fix that deliver() or fail() then settles. A permission change also
 * posts a re-check to the manual queue. User defaults, the queue and the zone are shared between
 * the test and the object, so a test can alter them between any two steps.
 */
#include "platform/ManualMainQueue.h"
#include "platform/MemoryUserDefaults.h"
#include "sky/ManualLocationService.h"
#include "sky/SkyLocation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace kestrovan {
namespace {

using Kind = SkyLocation::Source::Kind;

// Coordinates are whole tenths of a degree, latitude first: [525, 134] reads as 52.5, 13.4 and
// [407, -740] as 40.7, -74.0.
const char* const zonesFixture = R"({
  "version": "test",
  "zones": {"Europe/Berlin": [525, 134], "America/New_York": [407, -740]},
  "links": {}
})";

const ZoneCoordinate berlin{52.5, 13.4, "Berlin", true};
const ZoneCoordinate newYork{40.7, -74.0, "New York", true};

// Holds one SkyLocation with hand-driven surroundings. The factory makes a new service for each
// start that needs one and gives it nextStatus and nextEnabled as they are at that moment, so set
// both before starting; later changes must go through service(). Older services stay in the list,
// which lets a test send late answers from one that was dropped.
class SkyLocationTest : public ::testing::Test {
protected:
    SkyLocationTest() : SkyLocationTest(TimeZoneTable::read(zonesFixture)) {}
    explicit SkyLocationTest(std::optional<TimeZoneTable> zones)
        : location(SkyCoordinateStore(defaults), std::move(zones), zone, queue, [this] {
              services.push_back(std::make_shared<ManualLocationService>());
              services.back()->setStatus(nextStatus);
              services.back()->systemEnabled = nextEnabled;
              return services.back();
          }) {
        location.onChange = [this] { ++changes; };
        location.onPromptChange = [this](bool up) { prompts.push_back(up); };
    }

    // Starts and lets the service answer whether location services are on.
    void startAndDecide(bool allowPrompt) {
        location.start(allowPrompt);
        // start() alone decides nothing: the source changes only when the refresh it asked for is
        // answered.
        service().completeRefreshes();
    }
    // Runs the posted work, then answers its refreshes.
    void settle() {
        // The order matters: the queued re-check is what asks for the refresh, so answering first
        // would find nothing to answer.
        queue.runAll();
        service().completeRefreshes();
    }
    void storeFix(double latitude, double longitude) {
        // Writes the keys directly, past the rounding and range checks of the store, as if left by
        // an earlier run.
        defaults.setDouble("sky.latitude", latitude);
        defaults.setDouble("sky.longitude", longitude);
    }
    bool hasStoredKey() const { return defaults.value("sky.latitude") || defaults.value("sky.longitude"); }

    ManualLocationService& service() { return *services.back(); }

    MemoryUserDefaults defaults;
    ManualMainQueue queue;
    ManualTimeZone zone{"Europe/Berlin", 3600};
    std::vector<std::shared_ptr<ManualLocationService>> services;
    LocationAuth nextStatus = LocationAuth::notDetermined;
    bool nextEnabled = true;
    // Must stay below the members above: its constructor takes defaults, queue and zone, and the
    // factory uses services and the next values. Members are built in declaration order and
    // destroyed in reverse, so those outlive it.
    SkyLocation location;
    int changes = 0;
    std::vector<bool> prompts;
};

TEST(SkyCoordinateStore, RoundsAndReadsBothKeysOrNothing) {
    MemoryUserDefaults defaults;
    SkyCoordinateStore store(defaults);
    EXPECT_EQ(store.load(), std::nullopt);

    struct Case {
        SkyCoordinate fix;
        SkyCoordinate stored;
    };
    // Fixes are kept to a tenth of a degree, with halves going away from zero: -9.15 is -91.5
    // tenths and becomes -9.2, and 0.05 becomes 0.1. Rounding may land exactly on a limit, as
    // 179.96 does on 180, and must still load.
    for (const Case& c : std::vector<Case>{{{38.74, -9.15}, {38.7, -9.2}},
                                           {{0.05, -0.05}, {0.1, -0.1}},
                                           {{-0.04, 179.96}, {0.0, 180.0}},
                                           {{-89.99, -180.0}, {-90.0, -180.0}}}) {
        store.save(c.fix);
        const auto loaded = store.load();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(*loaded, c.stored) << c.fix.latitude << ", " << c.fix.longitude;
        // The comparison above cannot catch this, because -0 == 0 is true for doubles; only the
        // sign bit differs.
        EXPECT_FALSE(loaded->latitude == 0 && std::signbit(loaded->latitude)) << "a rounded -0 is stored as 0";
        EXPECT_EQ(defaults.doubleValue("sky.latitude"), c.stored.latitude);
    }

    // Whole numbers count; anything else, or half a fix, or no place on Earth, does not.
    defaults.setInteger("sky.latitude", 38);
    // The longitude -180 is left over from the last case of the loop.
    EXPECT_EQ(store.load(), (SkyCoordinate{38, -180}));
    defaults.remove("sky.longitude");
    EXPECT_EQ(store.load(), std::nullopt);
    defaults.setString("sky.longitude", "-9.1");
    EXPECT_EQ(store.load(), std::nullopt);
    defaults.setDouble("sky.longitude", 200);
    EXPECT_EQ(store.load(), std::nullopt);

    EXPECT_THROW(store.save({NAN, 1}), std::invalid_argument);
    EXPECT_EQ(defaults.integer("sky.latitude"), 38) << "a refused fix writes nothing";
    store.remove();
    EXPECT_FALSE(defaults.value("sky.latitude") || defaults.value("sky.longitude"));
}

TEST(SkyLocationSource, TextKeys) {
    using Source = SkyLocation::Source;
    EXPECT_EQ(Source::location({1, 2}).textKey(), "ui.sky.fromLocation");
    EXPECT_EQ(Source::zone(berlin).textKey(), "ui.sky.fromZone");
    // A place made from a UTC offset has no city to name, so it gets a text of its own.
    EXPECT_EQ(Source::zone(TimeZoneTable::offsetCoordinate(3600)).textKey(), "ui.sky.fromZoneNoCity");
    EXPECT_EQ(Source::servicesOff(berlin).textKey(), "ui.sky.servicesOff");
    EXPECT_EQ(Source::denied(berlin).textKey(), "ui.sky.denied");
    // The zone cases compare the city and where the place came from too.
    EXPECT_NE(Source::zone(berlin), Source::zone({52.5, 13.4, std::nullopt, true}));
    EXPECT_NE(Source::zone(berlin), Source::zone({52.5, 13.4, "Berlin", false}));
    EXPECT_NE(Source::zone(berlin), Source::denied(berlin));
}

TEST_F(SkyLocationTest, PromptsOnceWhenAskedAndFollowsTheFixOnceGranted) {
    storeFix(1, 2);
    EXPECT_EQ(location.source(), SkyLocation::Source::zone(berlin));
    location.start(false);
    // The second start is ignored as a whole: it asks for no refresh of its own, and its
    // permission to prompt does not carry over to the pending decision.
    location.start(true);
    EXPECT_EQ(services.size(), 1u) << "a second start makes no second service";
    EXPECT_EQ(service().completeRefreshes(), 1u);

    // Not determined and no prompt allowed: the zone, and the stale fix is gone.
    EXPECT_EQ(location.source(), SkyLocation::Source::zone(berlin));
    EXPECT_FALSE(hasStoredKey());
    EXPECT_EQ(service().authorizationRequests, 0);
    // The source was the zone before the decision and still is, so dropping the stale fix is no
    // change to tell.
    EXPECT_EQ(changes, 0);

    // Unlike start(false), update() may prompt, since it stands for the user asking in Settings.
    location.update();
    service().completeRefreshes();
    EXPECT_TRUE(location.promptUp());
    EXPECT_EQ(prompts, std::vector<bool>{true});
    EXPECT_EQ(service().authorizationRequests, 1);

    // While the prompt is up the Settings button does nothing.
    location.update();
    EXPECT_EQ(service().completeRefreshes(), 0u);
    EXPECT_EQ(service().authorizationRequests, 1);

    service().changeAuthorization(LocationAuth::granted);
    EXPECT_FALSE(location.promptUp());
    EXPECT_EQ(prompts, (std::vector<bool>{true, false}));
    // The grant is acted on at once, before the queued re-check runs, so the first fix need not
    // wait for the queue.
    EXPECT_EQ(service().locationRequests, 1);
    EXPECT_EQ(location.source().kind, Kind::zone) << "no fix yet";

    service().deliver({38.74, -9.15});
    EXPECT_EQ(location.source(), SkyLocation::Source::location({38.7, -9.2}));
    EXPECT_EQ(defaults.doubleValue("sky.latitude"), 38.7);
    EXPECT_EQ(defaults.doubleValue("sky.longitude"), -9.2);
    EXPECT_EQ(changes, 1);

    // The re-check after the permission change finds nothing new.
    settle();
    EXPECT_EQ(service().authorizationRequests, 1);
    // A re-check that finds the same permission and switch asks for no further fix, while an
    // update() does even when nothing changed.
    EXPECT_EQ(service().locationRequests, 1);
    EXPECT_EQ(changes, 1);
}

TEST_F(SkyLocationTest, GrantedUsesTheStoredFixAtOnceAndEachNewFix) {
    nextStatus = LocationAuth::granted;
    storeFix(38.7, -9.1);
    startAndDecide(false);
    EXPECT_EQ(location.source(), SkyLocation::Source::location({38.7, -9.1}));
    EXPECT_EQ(service().locationRequests, 1);
    // The one change is the step from the zone to the stored fix; the fix just requested has not
    // arrived yet.
    EXPECT_EQ(changes, 1);

    service().deliver({38.74, -9.15});
    EXPECT_EQ(location.source(), SkyLocation::Source::location({38.7, -9.2}));
    EXPECT_EQ(changes, 2);
    service().deliver({38.66, -9.24});
    // 38.66 rounds to 38.7 and -9.24 to -9.2, the place already in use. Comparing after rounding
    // keeps small movements from redrawing the sky.
    EXPECT_EQ(changes, 2) << "a fix that rounds to the same place changes nothing";

    // Something that is no place on Earth is no fix.
    service().deliver({NAN, 0});
    service().deliver({91, 0});
    EXPECT_EQ(location.source(), SkyLocation::Source::location({38.7, -9.2}));
    EXPECT_EQ(defaults.doubleValue("sky.latitude"), 38.7);

    // Every decision while granted asks for a fresh fix.
    location.update();
    service().completeRefreshes();
    EXPECT_EQ(service().locationRequests, 2);
}

TEST_F(SkyLocationTest, ServicesOffAndDeniedUseTheZoneAndForgetTheFix) {
    struct Case {
        LocationAuth status;
        bool enabled;
        Kind kind;
    };
    // The system switch outranks the permission: with services off, even a granted app reports
    // servicesOff. Restricted is treated like denied.
    for (const Case& c : std::vector<Case>{{LocationAuth::granted, false, Kind::servicesOff},
                                           {LocationAuth::notDetermined, false, Kind::servicesOff},
                                           {LocationAuth::denied, true, Kind::denied},
                                           {LocationAuth::restricted, true, Kind::denied}}) {
        // Without this stop the next start would keep the running service, and the new status and
        // switch would not reach it. The fix is stored after it because stop() forgets a stored
        // fix.
        location.stop();
        storeFix(38.7, -9.1);
        nextStatus = c.status;
        nextEnabled = c.enabled;
        startAndDecide(true);
        EXPECT_EQ(location.source().kind, c.kind);
        EXPECT_EQ(location.source().place, berlin);
        EXPECT_FALSE(hasStoredKey());
        // No prompt appears although the start allowed one, since only an undetermined permission
        // with services on can lead to it.
        EXPECT_EQ(service().authorizationRequests, 0);
        EXPECT_EQ(service().locationRequests, 0);
        EXPECT_FALSE(location.promptUp());
    }
}

TEST_F(SkyLocationTest, SwitchingServicesOffOrDenyingWhileGrantedFallsBackToTheZone) {
    nextStatus = LocationAuth::granted;
    startAndDecide(false);
    service().deliver({38.74, -9.15});
    ASSERT_EQ(location.source().kind, Kind::location);

    // The switch is only seen after the re-check that the change schedules.
    service().systemEnabled = false;
    service().changeAuthorization(LocationAuth::granted);
    // The change is judged with the switch as last refreshed, which was on. Reading the new value
    // takes the refresh that settle() answers.
    EXPECT_EQ(location.source().kind, Kind::location);
    settle();
    EXPECT_EQ(location.source(), SkyLocation::Source::servicesOff(berlin));
    EXPECT_FALSE(hasStoredKey());

    service().systemEnabled = true;
    location.update();
    service().completeRefreshes();
    EXPECT_EQ(location.source(), SkyLocation::Source::zone(berlin)) << "granted, but the fix was forgotten";
    service().deliver({38.7, -9.1});
    service().changeAuthorization(LocationAuth::denied);
    // A denial needs no settle(): the permission itself arrives with the change, so the fix is
    // dropped at once.
    EXPECT_EQ(location.source(), SkyLocation::Source::denied(berlin));
    EXPECT_FALSE(hasStoredKey());
    service().deliver({38.7, -9.1});
    EXPECT_EQ(location.source().kind, Kind::denied) << "fixes count only while granted";
}

TEST_F(SkyLocationTest, AFailedFixAfterAZoneChangeSetsAFarStoredFixAside) {
    struct Case {
        const char* identifier;
        std::int64_t offset;
        bool keeps;
    };
    // |13.4 + 75| = 88.4 is too far; |13.4 - 30| = 16.6 still fits.
    for (const Case& c :
         std::vector<Case>{{"America/New_York", -5 * 3600, false}, {"Europe/Helsinki", 2 * 3600, true}}) {
        SCOPED_TRACE(c.identifier);
        location.stop();
        zone.set("Europe/Berlin", 3600);
        nextStatus = LocationAuth::granted;
        storeFix(52.5, 13.4);
        startAndDecide(false);
        ASSERT_EQ(location.source(), SkyLocation::Source::location({52.5, 13.4}));
        const int before = changes;

        zone.set(c.identifier, c.offset);
        location.timeZoneChanged();
        // One request came from the start and one from the zone change.
        EXPECT_EQ(service().locationRequests, 2);
        EXPECT_EQ(changes, before) << "the fix, or its failure, decides";
        service().fail();

        EXPECT_EQ(defaults.doubleValue("sky.longitude"), 13.4) << "the stored fix is never deleted here";
        if (c.keeps) {
            EXPECT_EQ(location.source(), SkyLocation::Source::location({52.5, 13.4}));
            EXPECT_EQ(changes, before);
            continue;
        }
        EXPECT_EQ(location.source(), SkyLocation::Source::zone(newYork));
        EXPECT_EQ(changes, before + 1);

        // Set aside, the stored fix is not used again until a fix succeeds.
        service().fail();
        // A new decision would normally pick up the stored fix again, so the mark that sets it
        // aside has to survive both a further failure and an update().
        location.update();
        service().completeRefreshes();
        EXPECT_EQ(location.source(), SkyLocation::Source::zone(newYork));
        service().deliver({40.71, -74.01});
        EXPECT_EQ(location.source(), SkyLocation::Source::location({40.7, -74.0}));
    }
}

TEST_F(SkyLocationTest, AFailedFixCountsOnlyAfterAZoneChange) {
    nextStatus = LocationAuth::granted;
    storeFix(52.5, 13.4);
    startAndDecide(false);
    // The zone moves as far as in the test above, but timeZoneChanged() is not called. An ordinary
    // failed request, say with no signal, must not discard a good fix.
    zone.set("America/New_York", -5 * 3600);
    service().fail();
    EXPECT_EQ(location.source(), SkyLocation::Source::location({52.5, 13.4}));
}

TEST_F(SkyLocationTest, AZoneChangeMovesTheZonePlaceAndAlwaysTells) {
    startAndDecide(false);
    location.timeZoneChanged();
    EXPECT_EQ(changes, 1) << "told even when the place stayed the same";
    EXPECT_EQ(service().locationRequests, 0) << "no fix is asked for without the permission";

    location.stop();
    nextEnabled = false;
    startAndDecide(false);
    zone.set("America/New_York", -5 * 3600);
    location.timeZoneChanged();
    EXPECT_EQ(location.source(), SkyLocation::Source::servicesOff(newYork));
    // The count went to 1 with the first zone change, 2 with the step from zone to servicesOff on
    // restart, and 3 with this zone change. The stop in between told nothing.
    EXPECT_EQ(changes, 3);

    // Before the first decision there is nothing to move.
    location.stop();
    // The refresh is left unanswered on purpose, so the object is started but undecided when the
    // zone change comes.
    location.start(false);
    location.timeZoneChanged();
    EXPECT_EQ(changes, 3);
}

TEST_F(SkyLocationTest, LateResultsNeverTell) {
    nextStatus = LocationAuth::granted;
    storeFix(52.5, 13.4);

    // A refresh answered after stop().
    location.start(false);
    auto first = services.back();
    // Stopping also forgets the fix stored above without telling. The next start therefore decides
    // on the zone, the place already shown, and the change count can stay 0 to the end.
    location.stop();
    first->completeRefreshes();
    EXPECT_EQ(first->locationRequests, 0);

    // The answer to an older start arrives after a newer start.
    location.start(false);
    auto second = services.back();
    second->completeRefreshes();
    location.stop();
    location.start(false);
    second->completeRefreshes();
    EXPECT_EQ(second->locationRequests, 1) << "only its own decision asked";

    // A fix, a failure or a permission change from a dropped service.
    first->deliver({10, 10});
    second->deliver({10, 10});
    second->changeAuthorization(LocationAuth::denied);
    EXPECT_FALSE(hasStoredKey());

    // Work scheduled by a permission change, then dropped by stop().
    service().completeRefreshes();
    service().changeAuthorization(LocationAuth::granted);
    auto third = services.back();
    location.stop();
    // The re-check is already in the queue and still runs after stop(); it has to notice that its
    // start is over and do nothing.
    queue.runAll();
    third->completeRefreshes();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(location.source(), SkyLocation::Source::zone(berlin));
}

TEST(SkyLocation, AServiceReusedByARestartAnswersOnlyTheRestart) {
    MemoryUserDefaults defaults;
    ManualMainQueue queue;
    ManualTimeZone zone("UTC", 0);
    auto service = std::make_shared<ManualLocationService>();
    service->setStatus(LocationAuth::granted);
    // The factory returns the same service each time, so an answer cannot be matched to its start
    // by comparing services.
    SkyLocation location(SkyCoordinateStore(defaults), std::nullopt, zone, queue, [&] { return service; });
    location.start(false);
    location.stop();
    location.start(false);
    // Both starts left a refresh waiting and both get answered, but only the newer one may decide,
    // hence a single location request.
    EXPECT_EQ(service->completeRefreshes(), 2u);
    EXPECT_EQ(service->locationRequests, 1);
}

TEST(SkyLocation, PendingWorkOutlivesTheObjectSafely) {
    MemoryUserDefaults defaults;
    ManualMainQueue queue;
    ManualTimeZone zone("UTC", 0);
    auto service = std::make_shared<ManualLocationService>();
    service->setStatus(LocationAuth::granted);
    {
        // The inner scope destroys the object while its refresh is pending. The service, queue and
        // defaults live on, so the callbacks below run with their target gone and must neither
        // touch it nor store the fix.
        SkyLocation location(SkyCoordinateStore(defaults), std::nullopt, zone, queue, [&] { return service; });
        location.onChange = [] { FAIL() << "told after it was dropped"; };
        location.start(false);
    }
    service->completeRefreshes();
    service->deliver({1, 1});
    service->changeAuthorization(LocationAuth::denied);
    queue.runAll();
    EXPECT_EQ(service->locationRequests, 0);
    EXPECT_FALSE(defaults.value("sky.latitude"));
}

TEST_F(SkyLocationTest, StopWhilePromptIsUpTellsThePromptOnly) {
    storeFix(52.5, 13.4);
    startAndDecide(true);
    ASSERT_TRUE(location.promptUp());
    zone.set("America/New_York", -5 * 3600);
    location.stop();
    EXPECT_FALSE(location.promptUp());
    EXPECT_EQ(prompts, (std::vector<bool>{true, false}));
    EXPECT_EQ(changes, 0);
    // After stop() the source follows the current zone by itself: New York shows although
    // timeZoneChanged() was not called.
    EXPECT_EQ(location.source(), SkyLocation::Source::zone(newYork));
    EXPECT_FALSE(hasStoredKey());

    // A denial after the prompt clears it too.
    startAndDecide(true);
    service().changeAuthorization(LocationAuth::denied);
    EXPECT_EQ(prompts, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(location.source(), SkyLocation::Source::denied(newYork));
}

// Runs the same set-up with no zone table, so places can come only from the UTC offset.
class SkyLocationWithoutTableTest : public SkyLocationTest {
protected:
    SkyLocationWithoutTableTest() : SkyLocationTest(std::nullopt) {}
};

TEST_F(SkyLocationWithoutTableTest, PlacesTheZoneByItsOffset) {
    zone.set("Asia/Kolkata", 19800);
    nextEnabled = false;
    startAndDecide(false);
    // 19800 seconds are 5.5 hours, and 5.5 * 15 = 82.5 degrees east. The latitude is 0 because an
    // offset says nothing about it, and the last field is false because the place did not come
    // from the table.
    EXPECT_EQ(location.source(), SkyLocation::Source::servicesOff({0, 82.5, std::nullopt, false}));
}

}  // namespace
}  // namespace kestrovan
