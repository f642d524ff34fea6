#include "EditionQt.h"
#include "direct/SoftwareUpdater.h"
#include "direct/UpdateFeed.h"
#include "direct/UpdateVerifier.h"
#include "platform/MemoryUserDefaults.h"

#include <QSslServer>
#include <QSslSocket>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace kestrovan {
namespace {

using testing::base64;
using testing::runEventsUntil;

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A private folder of this test's own (tests may run side by side).
std::filesystem::path privateFolder(const std::string& name) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto folder = std::filesystem::path(::testing::TempDir()) /
                        (name + "-" + test->test_suite_name() + "-" + test->name() + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    return folder;
}

TEST(UpdateVerifier, KeepsOnlyTheExactSignedBytes) {
    const testing::SigningKey signer;
    const testing::SigningKey stranger;
    const std::string payload = "Kestrovan 0.2 build payload\n";
    const std::string signature = base64(signer.sign(bytesOf(payload)));
    std::string flipped = payload;
    flipped[3] ^= 0x01;

    struct Case {
        const char* name;
        std::string onDisk;
        std::vector<std::uint8_t> key;
        bool kept;
    };
    const std::vector<Case> cases{
        {"signed fixture", payload, signer.publicKey(), true},
        {"one flipped byte", flipped, signer.publicKey(), false},
        {"wrong key", payload, stranger.publicKey(), false},
        {"truncated", payload.substr(0, payload.size() - 1), signer.publicKey(), false},
        {"longer than announced", payload + "x", signer.publicKey(), false},
    };
    const auto folder = privateFolder("direct-verify");
    for (const auto& c : cases) {
        const auto file = folder / "update.bin";
        std::ofstream(file, std::ios::binary) << c.onDisk;
        const auto refused = verifyDownload(file, static_cast<std::int64_t>(payload.size()), signature, c.key);
        EXPECT_EQ(!refused, c.kept) << c.name;
        EXPECT_EQ(std::filesystem::exists(file), c.kept) << c.name << ": a refused file must be gone";
        std::filesystem::remove(file);
    }
    EXPECT_FALSE(verifyEd25519(signer.publicKey(), bytesOf("short"), bytesOf(payload)));
}

std::string feedXml(const std::vector<std::tuple<int, std::string, std::string, std::size_t, std::string>>& items,
                    const std::string& extra = {}) {
    std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:kv="https://kestrovan.net/xml/updates"><channel><title>Kestrovan</title>)";
    for (const auto& [build, version, url, length, signature] : items) {
        xml += "<item><title>Kestrovan " + version + "</title><kv:version>" + std::to_string(build) +
               "</kv:version><kv:shortVersionString>" + version +
               "</kv:shortVersionString><description><![CDATA[# New\n- <b>faster</b>]]></description>"
               "<enclosure url=\"" +
               url + "\" length=\"" + std::to_string(length) +
               "\" type=\"application/octet-stream\" kv:edSignature=\"" + signature + "\"/>" + extra + "</item>";
    }
    return xml + "</channel></rss>";
}

TEST(UpdateFeed, OffersOnlyTheNewestBuildThatRunsHere) {
    const std::string sig = "c2ln";
    const auto parsed = parseFeed(QByteArray::fromStdString(feedXml({
        {3, "0.3", "https://kestrovan.net/u/0.3.bin", 10, sig},
        {5, "0.5", "https://kestrovan.net/u/0.5.bin", 10, sig},
        {4, "0.4", "https://kestrovan.net/u/0.4.bin", 10, sig},
        {9, "0.9", "http://kestrovan.net/u/0.9.bin", 10, sig},  // not https: left out
        {8, "0.8", "https://kestrovan.net/u/0.8.bin", 0, sig},  // no length: left out
        {7, "0.7", "https://kestrovan.net/u/0.7.bin", 10, ""},  // unsigned: left out
    })));
    ASSERT_TRUE(std::holds_alternative<std::vector<FeedItem>>(parsed));
    const auto& items = std::get<std::vector<FeedItem>>(parsed);
    ASSERT_EQ(items.size(), 3U);
    EXPECT_EQ(items[0].shortVersion, "0.3");
    EXPECT_EQ(items[0].notes, "# New\n- <b>faster</b>");
    EXPECT_EQ(items[0].signature, sig);

    const SystemVersion system{6, 1, 0};
    EXPECT_EQ(newestOffer(items, 5, system, std::nullopt), std::nullopt) << "only older or equal builds";
    EXPECT_EQ(newestOffer(items, 7, system, std::nullopt), std::nullopt);
    EXPECT_EQ(newestOffer(items, 2, system, std::nullopt)->build, 5);
    EXPECT_EQ(newestOffer(items, 2, system, 5)->build, 4) << "a skipped build is passed over";

    const auto needsNewer =
        parseFeed(QByteArray::fromStdString(feedXml({{5, "0.5", "https://kestrovan.net/u/0.5.bin", 10, sig}},
                                                    "<kv:minimumSystemVersion>6.2</kv:minimumSystemVersion>")));
    const auto& gated = std::get<std::vector<FeedItem>>(needsNewer);
    EXPECT_EQ(newestOffer(gated, 1, system, std::nullopt), std::nullopt);
    EXPECT_EQ(newestOffer(gated, 1, SystemVersion{6, 2, 0}, std::nullopt)->build, 5);

    EXPECT_TRUE(std::holds_alternative<FeedError>(parseFeed("<rss><channel><item>")));
}

// A loopback HTTPS server answering fixed paths, one request per connection.
class FeedServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray location;
        // Announces twice the body's length, and then closes the connection
        // (cut) or keeps it open and silent.
        bool cut = false;
        bool stalls = false;
    };

    explicit FeedServer(const testing::TestCertificate& certificate) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate.certificate);
        configuration.setPrivateKey(certificate.key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(configuration);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                serve(socket);
            }
        });
        listening = server_.listen(QHostAddress::LocalHost);
    }

    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(server_.serverPort()); }
    quint16 port() const { return server_.serverPort(); }

    bool listening = false;
    std::map<QByteArray, Answer> answers;
    std::vector<QByteArray> requests;

private:
    void serve(QTcpSocket* socket) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n")) {
                return;
            }
            const QByteArray path = buffer->split(' ').value(1);
            requests.push_back(*buffer);
            const auto found = answers.find(path);
            const Answer answer = found != answers.end() ? found->second : Answer{404, "missing", {}};
            const bool whole = !answer.cut && !answer.stalls;
            const qsizetype announced = whole ? answer.body.size() : 2 * answer.body.size();
            QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) +
                                  " X\r\nContent-Length: " + QByteArray::number(announced) + "\r\n";
            if (!answer.stalls) {
                response += "Connection: close\r\n";
            }
            if (!answer.location.isEmpty()) {
                response += "Location: " + answer.location + "\r\n";
            }
            response += "\r\n" + answer.body;
            socket->write(response);
            if (!answer.stalls) {
                socket->disconnectFromHost();
            }
        });
    }

    QSslServer server_;
};

class FakeDriver final : public UpdateUserDriver {
public:
    void askPermission(std::function<void(bool)> answer) override {
        ++permissionAsked;
        answer(true);
    }
    void showUpToDate(const std::string&) override { ++upToDate; }
    void showUpdateFound(const FeedItem& item, const std::string& notes, std::function<void(Choice)> answer) override {
        offered.push_back(item);
        offeredNotes = notes;
        answer(choice);
    }
    void showReady(const std::filesystem::path& file) override {
        ready = file;
        readyBytes = readAll(file);
    }
    void showError(const std::string& message) override { errors.push_back(message); }

    Choice choice = Choice::download;
    int permissionAsked = 0;
    int upToDate = 0;
    std::vector<FeedItem> offered;
    std::string offeredNotes;
    std::optional<std::filesystem::path> ready;
    std::string readyBytes;
    std::vector<std::string> errors;
};

struct EndToEnd : ::testing::Test {
    // First: Qt's TLS backend loads with the application.
    QGuiApplication& application = testing::guiApplication();
    testing::TestCertificate certificate;
    testing::SigningKey signer;
    std::optional<FeedServer> server;
    std::shared_ptr<FakeDriver> driver = std::make_shared<FakeDriver>();
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    std::filesystem::path folder = privateFolder("direct-downloads");
    UpdaterPolicy policy;
    const std::string payload = std::string(70000, 'k') + "end";

    void SetUp() override {
        server.emplace(certificate);
        ASSERT_TRUE(server->listening);
    }

    // Sockets and the network manager's TLS state are torn down by deferred
    // deletes: run them before the next test, so that nothing a transfer
    // made is still waiting for an event loop when the process ends.
    void TearDown() override {
        server.reset();
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    std::shared_ptr<NetworkTransport> transport() {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates({certificate.certificate});
        return std::make_shared<NetworkTransport>(ssl, std::chrono::seconds(5));
    }

    std::unique_ptr<SoftwareUpdater> updater(const std::string& feedPath) {
        SoftwareUpdater::Setup setup;
        setup.feed = (server->base() + QString::fromStdString(feedPath)).toStdString();
        setup.publicKey = base64(signer.publicKey());
        setup.build = 3;
        setup.version = "0.3";
        setup.system = {6, 1, 0};
        setup.defaults = defaults;
        setup.transport = transport();
        setup.driver = driver;
        setup.delegate = &policy;
        setup.downloadFolder = [this] { return folder; };
        setup.now = [] { return std::int64_t{1'800'000'000}; };
        return std::make_unique<SoftwareUpdater>(std::move(setup));
    }

    void serveFeed(const std::string& servedPayload, int build = 4) {
        const std::string url = (server->base() + "/Kestrovan-0.4.bin").toStdString();
        server->answers["/appcast.xml"] = {
            200,
            QByteArray::fromStdString(
                feedXml({{build, "0.4", url, payload.size(), base64(signer.sign(bytesOf(payload)))}})),
            {}};
        server->answers["/Kestrovan-0.4.bin"] = {200, QByteArray::fromStdString(servedPayload), {}};
    }
};

TEST_F(EndToEnd, DownloadsVerifiesAndHandsOverASignedBuild) {
    serveFeed(payload);
    auto engine = updater("/appcast.xml");
    ASSERT_EQ(engine->start(), std::nullopt);
    EXPECT_EQ(driver->permissionAsked, 1) << "the first start asks before any automatic check";
    EXPECT_TRUE(engine->automaticallyChecksForUpdates());
    engine->checkForUpdates();
    ASSERT_TRUE(runEventsUntil([&] { return !engine->checking(); }));
    EXPECT_TRUE(driver->errors.empty()) << (driver->errors.empty() ? "" : driver->errors[0]);
    ASSERT_EQ(driver->offered.size(), 1U);
    EXPECT_EQ(driver->offeredNotes, "New\n\n• <b>faster</b>") << "notes are text, never markup";
    ASSERT_TRUE(driver->ready);
    EXPECT_EQ(driver->ready->parent_path(), folder);
    EXPECT_EQ(driver->readyBytes, payload);
    struct stat status {};
    ASSERT_EQ(::stat(driver->ready->c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0077, 0U) << "the download is private";
    // Nothing about this computer goes out with the request.
    ASSERT_FALSE(server->requests.empty());
    EXPECT_FALSE(server->requests[0].contains("6.1")) << server->requests[0].toStdString();
}

TEST_F(EndToEnd, SchedulesAutomaticChecksOnlyWhenTheUserAgreed) {
    std::vector<bool> scheduled;
    policy.onSchedule = [&](bool on) { scheduled.push_back(on); };
    defaults->setBool(SoftwareUpdater::askedAlreadyKey, true);
    defaults->setBool(SoftwareUpdater::automaticChecksKey, true);
    auto engine = updater("/appcast.xml");
    engine->setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(scheduled.empty()) << "nothing is scheduled before the start";
    ASSERT_EQ(engine->start(), std::nullopt);
    EXPECT_EQ(driver->permissionAsked, 0) << "asked once, never again";
    engine->setAutomaticallyChecksForUpdates(false);
    EXPECT_EQ(scheduled, (std::vector<bool>{true, false}));
    EXPECT_EQ(defaults->boolValue(SoftwareUpdater::automaticChecksKey), false);
    EXPECT_TRUE(server->requests.empty()) << "no check at start";
}

TEST_F(EndToEnd, ATamperedDownloadIsDeletedAndReported) {
    std::string tampered = payload;
    tampered[100] = 'x';
    serveFeed(tampered);
    auto engine = updater("/appcast.xml");
    ASSERT_EQ(engine->start(), std::nullopt);
    engine->checkForUpdates();
    ASSERT_TRUE(runEventsUntil([&] { return !engine->checking(); }));
    EXPECT_FALSE(driver->ready);
    ASSERT_EQ(driver->errors.size(), 1U);
    EXPECT_NE(driver->errors[0].find("signature"), std::string::npos) << driver->errors[0];
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(EndToEnd, OlderBuildsAreNotOfferedAndSkippedOnesStayQuietInTheBackground) {
    serveFeed(payload, 2);
    auto engine = updater("/appcast.xml");
    ASSERT_EQ(engine->start(), std::nullopt);
    engine->checkForUpdates();
    ASSERT_TRUE(runEventsUntil([&] { return !engine->checking(); }));
    EXPECT_TRUE(driver->offered.empty());
    EXPECT_EQ(driver->upToDate, 1);
    EXPECT_EQ(defaults->integer(SoftwareUpdater::lastCheckKey), 1'800'000'000);

    serveFeed(payload, 4);
    driver->choice = UpdateUserDriver::Choice::skip;
    engine->check(false);
    ASSERT_TRUE(runEventsUntil([&] { return !engine->checking(); }));
    EXPECT_EQ(driver->offered.size(), 1U);
    EXPECT_EQ(defaults->integer(SoftwareUpdater::skippedBuildKey), 4);
    engine->check(false);
    ASSERT_TRUE(runEventsUntil([&] { return !engine->checking(); }));
    EXPECT_EQ(driver->offered.size(), 1U) << "the skipped build is not offered again unasked";
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(EndToEnd, ARedirectToPlainHttpIsRefused) {
    serveFeed(payload);
    server->answers["/moved.xml"] = {
        302, "", QByteArray("http://127.0.0.1:") + QByteArray::number(server->port()) + "/appcast.xml"};
    auto engine = updater("/moved.xml");
    ASSERT_EQ(engine->start(), std::nullopt);
    engine->checkForUpdates();
    ASSERT_TRUE(runEventsUntil([&] { return !engine->checking(); }));
    ASSERT_EQ(driver->errors.size(), 1U);
    EXPECT_NE(driver->errors[0].find("refused a redirect to http://"), std::string::npos) << driver->errors[0];
    EXPECT_TRUE(driver->offered.empty());
    EXPECT_EQ(server->requests.size(), 1U) << "the plain address is never asked";
}

TEST_F(EndToEnd, AnUntrustedCertificateIsRefused) {
    serveFeed(payload);
    auto plain = std::make_shared<NetworkTransport>(QSslConfiguration::defaultConfiguration(), std::chrono::seconds(5));
    std::optional<std::string> error;
    bool done = false;
    plain->fetch(QUrl(server->base() + "/appcast.xml"), 1 << 20, [&](QByteArray, UpdateTransport::Error e) {
        error = e;
        done = true;
    });
    ASSERT_TRUE(runEventsUntil([&] { return done; }));
    EXPECT_TRUE(error);
    // Let the refused connection's parts go before the leak check looks.
    plain.reset();
    runEventsUntil([] { return false; }, 200);
}

TEST_F(EndToEnd, AnAnswerOverTheCapIsCutOff) {
    server->answers["/big"] = {200, QByteArray(5000, 'b'), {}};
    std::optional<std::string> error;
    bool done = false;
    const auto capped = transport();
    capped->fetch(QUrl(server->base() + "/big"), 1000, [&](QByteArray body, UpdateTransport::Error e) {
        EXPECT_TRUE(body.isEmpty());
        error = e;
        done = true;
    });
    ASSERT_TRUE(runEventsUntil([&] { return done; }));
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("larger than 1000"), std::string::npos) << *error;
}

TEST_F(EndToEnd, AnAnswerCutShortOrFallenSilentIsAnError) {
    server->answers["/cut"] = {200, QByteArray(100, 'c'), {}, true, false};
    server->answers["/slow"] = {200, QByteArray(100, 's'), {}, false, true};
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates({certificate.certificate});
    const auto impatient = std::make_shared<NetworkTransport>(ssl, std::chrono::milliseconds(300));
    for (const char* path : {"/cut", "/slow"}) {
        std::optional<std::string> error;
        bool done = false;
        impatient->fetch(QUrl(server->base() + path), 1000, [&](QByteArray body, UpdateTransport::Error e) {
            EXPECT_TRUE(body.isEmpty()) << path << ": " << body.size() << " bytes";
            error = e;
            done = true;
        });
        ASSERT_TRUE(runEventsUntil([&] { return done; }, 5000)) << path;
        EXPECT_TRUE(error) << path;
    }
}

TEST(SoftwareUpdater, RefusesToStartWithoutFeedOrKey) {
    testing::guiApplication();
    const testing::SigningKey signer;
    const auto make = [&](std::string feed, std::string key) {
        SoftwareUpdater::Setup setup;
        setup.feed = std::move(feed);
        setup.publicKey = std::move(key);
        setup.build = 1;
        setup.defaults = std::make_shared<MemoryUserDefaults>();
        setup.driver = std::make_shared<FakeDriver>();
        setup.now = [] { return std::int64_t{0}; };
        return std::make_unique<SoftwareUpdater>(std::move(setup));
    };
    const std::string key = base64(signer.publicKey());
    EXPECT_NE(make("", key)->start()->find("without an update feed address"), std::string::npos);
    EXPECT_NE(make("http://kestrovan.net/updates/appcast.xml", key)->start()->find("not an https address"),
              std::string::npos);
    EXPECT_NE(make("https://kestrovan.net/updates/appcast.xml", "")->start()->find("signing key"), std::string::npos);
    EXPECT_EQ(make("https://kestrovan.net/updates/appcast.xml", key)->start(), std::nullopt);

    // Through the Updater: the start error is kept and checks do nothing.
    Updater updater(make("", key), std::make_shared<UpdaterPolicy>());
    updater.start();
    ASSERT_TRUE(updater.startError());
    EXPECT_NE(updater.startError()->find("feed"), std::string::npos);
}

}  // namespace
}  // namespace kestrovan
