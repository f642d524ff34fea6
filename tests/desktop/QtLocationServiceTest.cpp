#include "desktop/QtLocationService.h"
#include "desktop/QtMainQueue.h"
#include "platform/MemoryUserDefaults.h"
#include "sky/SkyLocation.h"

#include "QtTestSupport.h"
#include "support/TempFolder.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace kestrovan {
namespace {

// A system bus that is not there, so that GeoClue is missing here even on a
// machine that has it. Set before the process first reaches for the bus.
class WithoutGeoClue : public ::testing::Test {
protected:
    WithoutGeoClue() : bus_("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (folder_.path() / "no-bus").string()) {
        testing::qtApplication();
    }

    // Milliseconds since `start` on the calling thread's own clock: what
    // passed, less what the thread spent ready to run while the machine ran
    // other work. On a busy machine that is what the thread itself took.
    class ThreadClock {
    public:
        ThreadClock() { restart(); }
        qint64 elapsed() const { return wall_.elapsed() - (waitedForAProcessor() - waited_) / 1000000; }
        qint64 restart() {
            const qint64 took = wall_.isValid() ? elapsed() : 0;
            wall_.start();
            waited_ = waitedForAProcessor();
            return took;
        }

    private:
        // Nanoseconds this thread has spent on a run queue (its schedstat's
        // second field), 0 where the system does not say.
        static qint64 waitedForAProcessor() {
            std::ifstream stat("/proc/thread-self/schedstat");
            qint64 running = 0;
            qint64 waiting = 0;
            return stat >> running >> waiting ? waiting : 0;
        }
        QElapsedTimer wall_;
        qint64 waited_ = 0;
    };

    // The longest time the main thread went without running its event loop.
    class StallMeter {
    public:
        StallMeter() {
            timer_.setInterval(5);
            QObject::connect(&timer_, &QTimer::timeout, [this] { longest_ = std::max(longest_, clock_.restart()); });
            timer_.start();
        }
        qint64 longestMilliseconds() const { return longest_; }

    private:
        ThreadClock clock_;
        QTimer timer_;
        qint64 longest_ = 0;
    };

private:
    testing::TempFolder folder_;
    testing::TempEnvironmentVariable bus_;
};

TEST_F(WithoutGeoClue, ServicesAreOffAndTheMainThreadKeepsRunning) {
    QtLocationService service;
    EXPECT_TRUE(service.servicesEnabled()) << "on until a refresh says otherwise";
    EXPECT_EQ(service.status(), LocationAuth::granted);

    StallMeter meter;
    ThreadClock elapsed;
    bool done = false;
    service.refreshServicesEnabled([&] { done = true; });
    EXPECT_FALSE(done) << "never answered inside the call";
    EXPECT_LT(elapsed.elapsed(), 100);

    ASSERT_TRUE(testing::runEventsUntil([&] { return done; })) << "no answer";
    EXPECT_FALSE(service.servicesEnabled());
    EXPECT_LT(meter.longestMilliseconds(), 200);

    // Without a source a fix fails, later, on the main thread.
    bool failed = false;
    service.onFailure = [&] { failed = true; };
    service.requestLocation();
    EXPECT_FALSE(failed);
    EXPECT_TRUE(testing::runEventsUntil([&] { return failed; }));
}

TEST_F(WithoutGeoClue, TheSkyFollowsTheTimeZone) {
    MemoryUserDefaults defaults;
    defaults.setDouble("sky.latitude", 52.5);
    defaults.setDouble("sky.longitude", 13.4);
    ManualTimeZone zone("Europe/Lisbon", 0);
    QtMainQueue queue;
    SkyLocation location(SkyCoordinateStore(defaults), TimeZoneTable::read(R"({"version": "t",
        "zones": {"Europe/Lisbon": [387, -91]}, "links": {}})"),
                         zone, queue, [] { return std::make_shared<QtLocationService>(); });
    int changes = 0;
    location.onChange = [&] { ++changes; };

    StallMeter meter;
    location.start(false);
    ASSERT_TRUE(testing::runEventsUntil([&] { return changes > 0; }));
    EXPECT_EQ(location.source(), SkyLocation::Source::servicesOff({38.7, -9.1, "Lisbon", true}));
    EXPECT_FALSE(defaults.value("sky.latitude"));
    EXPECT_LT(meter.longestMilliseconds(), 200);
}

TEST_F(WithoutGeoClue, AServiceDroppedWhileItAsksIsNeverHeardFrom) {
    bool done = false;
    {
        QtLocationService service;
        service.refreshServicesEnabled([&] { done = true; });
    }
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(testing::hangGuardMilliseconds));
    testing::runEventsUntil([] { return false; }, 100);
    EXPECT_FALSE(done);
}

// A GPS receiver on a local TCP port, read through Qt's NMEA source. Each
// connection gets the fix every 50 ms.
class NmeaReceiver {
public:
    explicit NmeaReceiver(QByteArray latitude, QByteArray longitude) {
        fix_ = sentence("GPRMC,120000.00,A," + latitude + "," + longitude + ",0.0,0.0,140626,,,A") +
               sentence("GPGGA,120000.00," + latitude + "," + longitude + ",1,08,1.0,10.0,M,0.0,M,,");
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* connection = server_.nextPendingConnection()) {
                auto* timer = new QTimer(connection);
                timer->setInterval(50);
                QObject::connect(timer, &QTimer::timeout, connection, [this, connection] { connection->write(fix_); });
                timer->start();
            }
        });
    }

    std::shared_ptr<QtLocationService> service() const {
        return std::make_shared<QtLocationService>(
            QStringLiteral("nmea"), QVariantMap{{QStringLiteral("nmea.source"),
                                                 QStringLiteral("socket://127.0.0.1:%1").arg(server_.serverPort())}});
    }

private:
    static QByteArray sentence(const QByteArray& body) {
        unsigned char sum = 0;
        for (const char c : body) {
            sum ^= static_cast<unsigned char>(c);
        }
        return "$" + body + "*" + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
    }

    QTcpServer server_;
    QByteArray fix_;
};

TEST(QtLocationService, AFixArrivesRoundedOnTheMainThreadAndTheSkyFollowsIt) {
    testing::qtApplication();
    NmeaReceiver receiver("3844.400,N", "00909.000,W");  // 38.74 N, 9.15 W
    MemoryUserDefaults defaults;
    ManualTimeZone zone("Europe/Lisbon", 0);
    QtMainQueue queue;
    SkyLocation location(SkyCoordinateStore(defaults), std::nullopt, zone, queue, [&] { return receiver.service(); });
    bool onMainThread = true;
    location.onChange = [&] { onMainThread = onMainThread && QThread::currentThread() == qApp->thread(); };

    location.start(false);
    ASSERT_TRUE(testing::runEventsUntil([&] { return location.source().kind == SkyLocation::Source::Kind::location; }));
    EXPECT_EQ(location.source().coordinate(), (SkyCoordinate{38.7, -9.2}));
    EXPECT_EQ(defaults.doubleValue("sky.longitude"), -9.2);
    EXPECT_TRUE(onMainThread);
}

}  // namespace
}  // namespace kestrovan
