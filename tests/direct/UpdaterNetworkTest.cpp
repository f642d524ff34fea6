/*
 * Tests the updater from single signature checks up to whole update checks over TLS on the
 * loopback address. signedEntry makes feed items with a key of the test's own, feedXml writes them
 * as a feed, FeedServer serves feed and files, and FakeDriver stands in for the user and records
 * what it is told. The EndToEnd fixture joins these: a test fills the server's answers, builds an
 * updater, starts it, asks for a check and runs events until the check has ended. Server and
 * client share one thread, so nothing moves unless events are run. The dialog test needs another
 * kind of application object and therefore runs in a child process.
 */
#include "EditionQt.h"
#include "direct/SoftwareUpdater.h"
#include "direct/UpdateDialogs.h"
#include "direct/UpdateFeed.h"
#include "direct/UpdateVerifier.h"
#include "platform/MemoryUserDefaults.h"
#include "support/HangGuard.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/stat.h>
#include <zlib.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro, Clang through __has_feature. The second test
// is nested because a preprocessor that lacks __has_feature could not parse its call within the
// same condition.
#define KESTROVAN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTROVAN_ASAN 1
#endif
#endif
#ifdef KESTROVAN_ASAN
#include <sanitizer/allocator_interface.h>
#endif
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

// Reads in binary so that the bytes compare exactly with what was served. A file that cannot be
// opened gives an empty string, the same as an empty file.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Gives the digest as lowercase hex: 32 bytes become 64 digits, the form that goes into a feed's
// sha256 attribute.
std::string sha256Of(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)).toHex().toStdString();
}

// A feed item as the maker's signing step writes it; tests relabel its facts
// as a hostile feed would.
struct Entry {
    // These fields hold what the feed will say, which need not be true: a test that changes one
    // after signing leaves both signatures as they were, and so gets a relabelled item.
    std::int64_t build = 0;
    std::string version;
    std::string url;
    std::int64_t length = 0;
    std::string sha256;
    // Base64 of the signature over the file's bytes. The next field is the signature over the
    // release statement, which covers the item's facts instead.
    std::string signature;
    std::string releaseSignature;
    std::string minimumSystem;  // the element's text; none when empty
    // The markup is there so that tests can see it arrive as literal text.
    std::string notes = "# New\n- <b>faster</b>";

    // Builds the item straight from the fields, without going through XML. signedEntry needs it to
    // form the statement, and the feed test uses it as the expected result of parsing.
    FeedItem item() const {
        FeedItem parsed;
        parsed.build = build;
        parsed.shortVersion = version;
        parsed.url = url;
        parsed.length = length;
        parsed.sha256 = sha256;
        parsed.signature = signature;
        parsed.releaseSignature = releaseSignature;
        parsed.notes = notes;
        // Empty text means that the feed has no such element, so the field stays unset. Blank text
        // such as "  " is not empty and does go to the parser.
        if (!minimumSystem.empty()) {
            parsed.minimumSystem = parseMinimumSystem(minimumSystem);
        }
        return parsed;
    }
};

// Makes an item whose facts and signatures agree. The length, hash and file signature come from
// the payload; the address is taken as given and nothing is served here.
Entry signedEntry(const testing::SigningKey& signer, std::int64_t build, const std::string& version,
                  const std::string& url, const std::string& payload, const std::string& minimumSystem = {}) {
    Entry entry{build,
                version,
                url,
                static_cast<std::int64_t>(payload.size()),
                sha256Of(payload),
                base64(signer.sign(bytesOf(payload))),
                {},
                minimumSystem};
    // Has to come last, since the statement is built from the facts filled in above. value()
    // throws when no statement can be made of them, which fails the test at once.
    entry.releaseSignature = base64(signer.sign(bytesOf(releaseStatement(entry.item()).value())));
    return entry;
}

// Writes the entries in the order given. The version is escaped because the dialog test puts a
// link in it, and the notes sit in CDATA so that their tags stay text. Address, minimum system and
// signatures are inserted as they are, so they must hold no characters special to XML.
std::string feedXml(const std::vector<Entry>& entries) {
    std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:kv="https://kestrovan.net/xml/updates"><channel><title>Kestrovan</title>)";
    const auto escaped = [](const std::string& text) {
        return QString::fromStdString(text).toHtmlEscaped().toStdString();
    };
    for (const Entry& e : entries) {
        xml += "<item><title>Kestrovan " + escaped(e.version) + "</title><kv:version>" + std::to_string(e.build) +
               "</kv:version><kv:shortVersionString>" + escaped(e.version) + "</kv:shortVersionString>";
        // Leaves the element out for empty text, which means any system will do. Blank text is
        // written out and is tested below as a minimum that no system meets.
        if (!e.minimumSystem.empty()) {
            xml += "<kv:minimumSystemVersion>" + e.minimumSystem + "</kv:minimumSystemVersion>";
        }
        // A cleared field still gets its attribute, with an empty value, and a length of 0 is
        // written as "0". The parser therefore meets bad values here, not absent attributes.
        xml += "<description><![CDATA[" + e.notes + "]]></description><enclosure url=\"" + e.url + "\" length=\"" +
               std::to_string(e.length) + "\" type=\"application/octet-stream\" kv:sha256=\"" + e.sha256 +
               "\" kv:edSignature=\"" + e.signature + "\" kv:edReleaseSignature=\"" + e.releaseSignature +
               "\"/></item>";
    }
    return xml + "</channel></rss>";
}

// verifyDownload returns nothing when it accepts a file and an error when it refuses, and it
// deletes what it refuses. Each case is therefore judged twice, by the result and by whether the
// file is still there.
TEST(UpdateVerifier, KeepsOnlyTheExactSignedBytesTheStatementNames) {
    const testing::SigningKey signer;
    const testing::SigningKey stranger;
    const std::string payload = "Kestrovan 0.2 build payload\n";
    // As long as the payload, 28 bytes, and signed by the same key in its case below. Length and
    // signature then both hold, and the hash named by the item is what tells the two apart.
    const std::string other = "Kestrovan 0.1 build payload\n";
    const FeedItem item = signedEntry(signer, 2, "0.2", "https://kestrovan.net/u/0.2.bin", payload).item();
    std::string flipped = payload;
    // Turns the "t" (0x74) into "u" (0x75). The length stays the same, so a length check alone
    // would let the file through.
    flipped[3] ^= 0x01;

    // What varies is the bytes on disk, the key and the file signature. Length and hash are those
    // of the 0.2 item in every case.
    struct Case {
        const char* name;
        std::string onDisk;
        std::vector<std::uint8_t> key;
        std::string signature;
        bool kept;
    };
    const std::vector<Case> cases{
        {"signed fixture", payload, signer.publicKey(), item.signature, true},
        {"one flipped byte", flipped, signer.publicKey(), item.signature, false},
        {"wrong key", payload, stranger.publicKey(), item.signature, false},
        {"truncated", payload.substr(0, payload.size() - 1), signer.publicKey(), item.signature, false},
        {"longer than announced", payload + "x", signer.publicKey(), item.signature, false},
        // Genuinely signed bytes of another build of the same length.
        {"another build", other, signer.publicKey(), base64(signer.sign(bytesOf(other))), false},
    };
    const testing::TempFolder temp;
    const auto& folder = temp.path();
    for (const auto& c : cases) {
        const auto file = folder / "update.bin";
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before verifyDownload opens the file.
        std::ofstream(file, std::ios::binary) << c.onDisk;
        FeedItem announced = item;
        announced.signature = c.signature;
        const auto refused = verifyDownload(file, announced, c.key);
        EXPECT_EQ(!refused, c.kept) << c.name;
        EXPECT_EQ(std::filesystem::exists(file), c.kept) << c.name << ": a refused file must be gone";
        // Clears a file that was kept, so that each case starts without one. Removing a file that
        // is already gone is no error.
        std::filesystem::remove(file);
    }
    // An Ed25519 signature is 64 bytes long; five bytes have to give a plain false.
    EXPECT_FALSE(verifyEd25519(signer.publicKey(), bytesOf("short"), bytesOf(payload)));
}

// Starts from an item that verifies and changes one fact at a time in a fresh copy. As the
// signatures are not renewed, each change has to make the release signature fail.
TEST(UpdateVerifier, TheReleaseSignatureBindsEveryFactTheUpdaterActsOn) {
    const testing::SigningKey signer;
    const FeedItem genuine =
        signedEntry(signer, 2, "0.2", "https://kestrovan.net/u/0.2.bin", std::string(300, 'p'), "6.2").item();
    // Proves the starting point. If the genuine item failed too, all the refusals below would pass
    // without showing anything.
    ASSERT_TRUE(verifyRelease(genuine, signer.publicKey()));
    EXPECT_FALSE(verifyRelease(genuine, testing::SigningKey().publicKey()));

    const std::vector<std::pair<const char*, std::function<void(FeedItem&)>>> relabels{
        {"a newer build number", [](FeedItem& i) { i.build = 4; }},
        {"another version", [](FeedItem& i) { i.shortVersion = "0.4"; }},
        {"an older minimum system",
         [](FeedItem& i) {
             // Lower than the signed 6.2, which would offer the build to systems it was not
             // released for.
             i.minimumSystem = SystemVersion{5, 10, 0};
         }},
        {"no minimum system", [](FeedItem& i) { i.minimumSystem.reset(); }},
        {"another length", [](FeedItem& i) { i.length += 1; }},
        {"another file", [](FeedItem& i) { i.sha256 = sha256Of("other"); }},
        {"the file's signature as the statement's", [](FeedItem& i) { i.releaseSignature = i.signature; }},
        {"a line break in the version", [](FeedItem& i) { i.shortVersion += "\nbuild: 9"; }},
    };
    // Copies the genuine item anew each time, so that one change cannot hide the effect of the
    // next.
    for (const auto& [name, relabel] : relabels) {
        FeedItem forged = genuine;
        relabel(forged);
        EXPECT_FALSE(verifyRelease(forged, signer.publicKey())) << name;
    }
}

// The maker's signing tool, run as the maker would with a key of this test's
// own: the item it prints passes every check of the updater, and what it
// signs is the release statement the updater rebuilds.
TEST(SignUpdateTool, PrintsAnItemTheUpdaterAccepts) {
    const testing::SigningKey signer;
    const testing::TempFolder temp;
    const auto& folder = temp.path();
    const auto keyFile = folder / "maker.pem";
    {
        BIO* bio = BIO_new_file(keyFile.c_str(), "w");
        ASSERT_NE(bio, nullptr);
        // No cipher and no passphrase are given, so the key is written as unencrypted PEM and the
        // tool can read it without asking.
        PEM_write_bio_PrivateKey(bio, signer.key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        // Freeing the BIO flushes and closes the file, which must happen before the tool starts.
        BIO_free(bio);
    }
    const std::string payload = std::string(5000, 'b') + "build 7";
    std::ofstream(folder / "Kestrovan-0.7.tar.gz", std::ios::binary) << payload;

    QProcess tool;
    // The arguments go to the program as a list, without a shell, so "0.7 beta" stays one
    // argument. "07" and "6.02" are spelled unevenly: below they have to come back as build 7 and
    // system 6.2.0.
    tool.start(QString::fromUtf8(KESTROVAN_TOOLS_DIR) + QStringLiteral("/sign-update"),
               {"--key", QString::fromStdString(keyFile.string()), "--build", "07", "--version", "0.7 beta",
                "--minimum-system", "6.02", "--url", "https://kestrovan.net/u/Kestrovan-0.7.tar.gz",
                QString::fromStdString((folder / "Kestrovan-0.7.tar.gz").string())});
    // Returns false when the time runs out and also when the program could not be started.
    ASSERT_TRUE(tool.waitForFinished(testing::hangGuardMilliseconds));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QByteArray lines = tool.readAllStandardOutput();

    // The tool prints what belongs inside an item element. The test supplies the rest, including
    // the namespace that the kv: prefix needs.
    const auto parsed = parseFeed(R"(<rss xmlns:kv="https://kestrovan.net/xml/updates"><channel><item>)" + lines +
                                  "</item></channel></rss>");
    ASSERT_TRUE(std::holds_alternative<std::vector<FeedItem>>(parsed)) << lines.toStdString();
    const auto& items = std::get<std::vector<FeedItem>>(parsed);
    ASSERT_EQ(items.size(), 1U) << lines.toStdString();
    EXPECT_EQ(items[0].build, 7);
    EXPECT_EQ(items[0].shortVersion, "0.7 beta");
    EXPECT_EQ(items[0].minimumSystem, (SystemVersion{6, 2, 0}));
    EXPECT_TRUE(verifyRelease(items[0], signer.publicKey()));
    // Checks a second copy, because verifyDownload works on the file of a finished download and
    // would delete it on refusal.
    const auto download = folder / "download.bin";
    std::ofstream(download, std::ios::binary) << payload;
    EXPECT_EQ(verifyDownload(download, items[0], signer.publicKey()), std::nullopt);
}

// Covers both steps between a feed and an offer: parseFeed drops items that are not complete, then
// newestOffer picks the highest build above the installed one that suits the system and is not the
// skipped build.
TEST(UpdateFeed, OffersOnlyTheNewestBuildThatRunsHere) {
    const testing::SigningKey signer;
    // Makes one signed item per call. Since the scheme is a parameter, an item can be genuine in
    // everything except being served over plain http.
    const auto entry = [&](int build, const std::string& scheme, const std::string& minimumSystem = {}) {
        const std::string version = "0." + std::to_string(build);
        return signedEntry(signer, build, version, scheme + "://kestrovan.net/u/" + version + ".bin", "payload",
                           minimumSystem);
    };
    // The spoiled items each lack one thing and carry builds 6, 7, 8 and 10. All are above the
    // best good build, 5, so one that slipped through would win the offer.
    Entry noLength = entry(8, "https");
    noLength.length = 0;
    Entry unsignedBytes = entry(7, "https");
    unsignedBytes.signature.clear();
    Entry noStatement = entry(6, "https");
    noStatement.releaseSignature.clear();
    Entry noHash = entry(10, "https");
    noHash.sha256 = "not hex";
    const auto parsed = parseFeed(QByteArray::fromStdString(feedXml({
        entry(3, "https"),
        entry(5, "https"),
        entry(4, "https"),
        entry(9, "http"),  // not https: left out
        noLength,
        unsignedBytes,
        noStatement,
        noHash,
    })));
    ASSERT_TRUE(std::holds_alternative<std::vector<FeedItem>>(parsed));
    const auto& items = std::get<std::vector<FeedItem>>(parsed);
    // Builds 3, 5 and 4 are left, in the order of the feed and not of their numbers.
    ASSERT_EQ(items.size(), 3U);
    // The item is made and signed a second time for this comparison. That works because Ed25519
    // signatures are deterministic: the same key and message give the same bytes.
    EXPECT_EQ(items[0], entry(3, "https").item());
    EXPECT_EQ(items[0].notes, "# New\n- <b>faster</b>");

    const SystemVersion system{6, 1, 0};
    EXPECT_EQ(newestOffer(items, 5, system, std::nullopt), std::nullopt) << "only older or equal builds";
    EXPECT_EQ(newestOffer(items, 7, system, std::nullopt), std::nullopt);
    EXPECT_EQ(newestOffer(items, 2, system, std::nullopt)->build, 5);
    // With 5 skipped the answer is the next best build, 4, and not nothing.
    EXPECT_EQ(newestOffer(items, 2, system, 5)->build, 4) << "a skipped build is passed over";

    // A minimum system that is not a version is for no system at all.
    for (const auto& [minimum, runsOn610] : std::vector<std::pair<std::string, bool>>{{"6.2", false},
                                                                                      {"6", true},
                                                                                      {"6.1.0", true},
                                                                                      {"six", false},
                                                                                      {"6.x", false},
                                                                                      {"-1", false},
                                                                                      {"6.1.0.1", false},
                                                                                      {"  ", false}}) {
        // One item of build 5 against an installed build 1, so the minimum system alone decides.
        // On 6.1.0 a minimum of "6" is met, as missing parts count as zero, while "6.2" is not.
        const auto gated = parseFeed(QByteArray::fromStdString(feedXml({entry(5, "https", minimum)})));
        const auto offer = newestOffer(std::get<std::vector<FeedItem>>(gated), 1, system, std::nullopt);
        EXPECT_EQ(offer.has_value(), runsOn610) << "minimum system \"" << minimum << '"';
    }

    // A document that breaks off is an error, which the caller can tell from a feed that simply
    // holds no items.
    EXPECT_TRUE(std::holds_alternative<FeedError>(parseFeed("<rss><channel><item>")));
}

// A loopback HTTPS server answering fixed paths, one request per connection,
// as well or as badly as each answer says.
class FeedServer {
public:
    // Describes one reply. The constructor is not explicit and gives defaults from the right, so a
    // test can assign {200, body} and name more only where it matters.
    struct Answer {
        enum class Ending {
            whole,     // the body, its length announced, then the connection closes
            cut,       // twice the body's length announced, the body, then the close
            stalls,    // as cut, but the connection stays open and silent
            trickles,  // twice the length announced, then one byte of the body each 100 ms
            endless,   // chunked: `first`, then the body again and again as the client reads
            raw,       // the body is the whole answer, head and all; then the close
        };
        Answer(int status = 200, QByteArray body = {}, QByteArray location = {}, Ending ending = Ending::whole,
               QByteArray reason = "OK", QByteArray headers = {}, QByteArray first = {})
            : status(status),
              body(std::move(body)),
              location(std::move(location)),
              ending(ending),
              reason(std::move(reason)),
              headers(std::move(headers)),
              first(std::move(first)) {}

        // Goes into the status line with `reason`, which stays "OK" unless given: an unknown path
        // is answered with "404 OK".
        int status;
        QByteArray body;
        QByteArray location;
        Ending ending;
        QByteArray reason;
        QByteArray headers;  // more header lines, each ending in CRLF
        QByteArray first;
    };

    // The handlers capture `this`, so the server must stay where it was built; the fixture uses
    // emplace for that reason. The peer is not verified, as the updater has no certificate to
    // show.
    explicit FeedServer(const testing::TestCertificate& certificate) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate.certificate);
        configuration.setPrivateKey(certificate.key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(configuration);
        // One signal may stand for several waiting connections, so the loop empties the queue.
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                serve(qobject_cast<QSslSocket*>(socket));
            }
        });
        // No port is named, so the system picks a free one and test runs side by side do not
        // collide.
        listening = server_.listen(QHostAddress::LocalHost);
    }

    // Valid after a successful listen; before that the port is 0.
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(server_.serverPort()); }
    quint16 port() const { return server_.serverPort(); }

    bool listening = false;
    // Looked up by the exact request path when a request comes in, so a test may change an answer
    // between two checks of the same updater.
    std::map<QByteArray, Answer> answers;
    // The request heads as received, in order of arrival. Tests count them to show which addresses
    // were asked and which were not.
    std::vector<QByteArray> requests;
    // Bytes of endless answers handed to the connection, by path.
    std::map<QByteArray, qint64> sent;

private:
    using Ending = Answer::Ending;

    // Collects the request, which may arrive in several pieces, and answers once the blank line
    // after the head is there. The buffer is shared with the handler because it has to outlive
    // this call.
    void serve(QSslSocket* socket) {
        auto buffer = std::make_shared<QByteArray>();
        // The socket removes itself when the connection ends, and the handlers and timers tied to
        // it go with it.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            // The head was complete before, so the request has had its answer. Anything the client
            // still sends is read and dropped.
            if (buffer->contains("\r\n\r\n")) {
                socket->readAll();
                return;
            }
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n")) {
                return;
            }
            // The request line "GET /appcast.xml HTTP/1.1" splits at spaces, and the second part
            // is the path. value() gives an empty path for a line without spaces, which then gets
            // the 404.
            const QByteArray path = buffer->split(' ').value(1);
            requests.push_back(*buffer);
            const auto found = answers.find(path);
            // Both outcomes are passed as a temporary copy that dies after the call. Whatever
            // answer() does later, from a timer or a signal, must hold its own copies.
            answer(socket, path, found != answers.end() ? found->second : Answer{404, "missing"});
        });
    }

    void answer(QSslSocket* socket, const QByteArray& path, const Answer& answer) {
        // Comes before the head is built, since a raw body brings its own status line and headers,
        // well formed or not.
        if (answer.ending == Ending::raw) {
            socket->write(answer.body);
            // Closes once the bytes already written have gone out, so the client gets the whole
            // answer first.
            socket->disconnectFromHost();
            return;
        }
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n" + answer.headers;
        if (answer.ending == Ending::endless) {
            head += "Transfer-Encoding: chunked\r\n";
        } else {
            // For the endings that never finish, a body of 100 bytes is announced as 200, so the
            // client keeps waiting for a second half that does not come.
            const qsizetype announced = answer.ending == Ending::whole ? answer.body.size() : 2 * answer.body.size();
            head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
        }
        // Stated where the server really closes after the body. A stalled or trickling connection
        // stays open, and its head does not claim otherwise.
        if (answer.ending == Ending::whole || answer.ending == Ending::cut) {
            head += "Connection: close\r\n";
        }
        if (!answer.location.isEmpty()) {
            head += "Location: " + answer.location + "\r\n";
        }
        head += "\r\n";
        // Raw answers have returned above; the value is listed so that the switch covers the whole
        // enum.
        switch (answer.ending) {
            case Ending::raw:
            case Ending::whole:
            case Ending::cut:
                socket->write(head + answer.body);
                socket->disconnectFromHost();
                return;
            // Writes what there is and leaves the connection open without another byte. It is up
            // to the client to give up.
            case Ending::stalls:
                socket->write(head + answer.body);
                return;
            case Ending::trickles: {
                socket->write(head);
                // A child of the socket, so it stops when the connection is gone and never writes
                // to a deleted socket.
                auto* timer = new QTimer(socket);
                // Held by pointer because the lambda's own copies are const and the position must
                // move on with each tick.
                auto at = std::make_shared<qsizetype>(0);
                QObject::connect(timer, &QTimer::timeout, socket, [socket, body = answer.body, at] {
                    // Sends one byte and starts over at the end of the body. The body must not be
                    // empty, or this would divide by zero.
                    socket->write(body.mid((*at)++ % body.size(), 1));
                });
                timer->start(100);
                return;
            }
            case Ending::endless: {
                // The HTTP chunk form: the size in hex, a line end, the data, a line end. 4096
                // bytes start with "1000".
                const auto chunk = [](const QByteArray& data) {
                    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
                };
                QByteArray piece;
                // Repeats the body up to at least 64 KiB, so that small bodies do not cost one
                // write each; 4096 bytes are taken 16 times. An empty body would never get there.
                while (piece.size() < 64 * 1024) {
                    piece += answer.body;
                }
                piece = chunk(piece);
                // The refill handler keeps this reference. That holds because entries of a
                // std::map stay in place when others are added. Requests for the same path add to
                // the same count.
                qint64& count = sent[path];
                // `first` is sent once and ahead of the repeated piece, which lets a gzip stream
                // begin with its header.
                socket->write(answer.first.isEmpty() ? head : head + chunk(answer.first));
                count += head.size() + answer.first.size();
                // Refills only what the connection has taken, so that the
                // server holds little of its own.
                const auto refill = [socket, piece, &count] {
                    // Counts plain bytes waiting for encryption as well as encrypted ones waiting
                    // for the network; with either left out the queue could grow unseen. The state
                    // check ends the loop when the client has hung up.
                    while (socket->state() == QAbstractSocket::ConnectedState &&
                           socket->bytesToWrite() + socket->encryptedBytesToWrite() < 256 * 1024) {
                        socket->write(piece);
                        count += piece.size();
                    }
                };
                // Each time encrypted bytes leave, the queue is topped up. The direct call that
                // follows sets the flow going.
                QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, refill);
                refill();
                return;
            }
        }
    }

    // Declared last and so destroyed first, together with the connections it owns. Their handlers
    // use the maps above, which are then still alive.
    QSslServer server_;
};

// Plays the user without any windows. Questions are answered inside the call that asks them, so a
// check runs through without waiting, and everything shown is kept for the test to look at.
class FakeDriver final : public UpdateUserDriver {
public:
    void askPermission(std::function<void(bool)> answer) override {
        ++permissionAsked;
        // Says yes to automatic checks. A test that wants the question left out sets the key for
        // having asked before it starts the updater.
        answer(true);
    }
    void showUpToDate(const std::string&) override { ++upToDate; }
    void showUpdateFound(const FeedItem& item, const std::string& notes, std::function<void(Choice)> answer) override {
        offered.push_back(item);
        offeredNotes = notes;
        // The callback runs before this method returns, so the updater must cope with being called
        // back from within its own call.
        answer(choice);
    }
    void showReady(const std::filesystem::path& file) override {
        ready = file;
        // Read at once, which shows the contents at the moment the file was handed over, whatever
        // becomes of it later.
        readyBytes = readAll(file);
    }
    void showError(const std::string& message) override { errors.push_back(message); }

    // The answer given to each offer. It can be changed between two checks of one updater.
    Choice choice = Choice::download;
    int permissionAsked = 0;
    int upToDate = 0;
    std::vector<FeedItem> offered;
    std::string offeredNotes;
    std::optional<std::filesystem::path> ready;
    std::string readyBytes;
    std::vector<std::string> errors;
};

// The order of the members matters: the application comes before anything that uses TLS, the
// certificate before the server that presents it, and the temporary folder before the reference to
// its path.
struct EndToEnd : ::testing::Test {
    // First: Qt's TLS backend loads with the application.
    QGuiApplication& application = testing::guiApplication();
    testing::TestCertificate certificate;
    testing::SigningKey signer;
    // Optional so that it can be built once the certificate exists and be destroyed in TearDown
    // while events can still be run.
    std::optional<FeedServer> server;
    std::shared_ptr<FakeDriver> driver = std::make_shared<FakeDriver>();
    // Shared by all updaters of one test, so what one of them stores, such as a skipped build, is
    // there for the next.
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    testing::TempFolder temp;
    const std::filesystem::path& folder = temp.path();
    UpdaterPolicy policy;
    // 70003 bytes. A TLS record carries at most 16384, so the file comes in at least five records
    // and the download has to put parts together.
    const std::string payload = std::string(70000, 'k') + "end";
    // The program's own: a transfer that a loaded machine holds up a while
    // is not taken for one that fell silent.
    NetworkTransport::Limits limits;

    // Done here and not in a constructor, so that a failed ASSERT keeps the test body from running
    // without a server.
    void SetUp() override {
        server.emplace(certificate);
        ASSERT_TRUE(server->listening);
    }

    // Sockets and the network manager's TLS state are torn down by deferred
    // deletes: run them before the next test, so that nothing a transfer
    // made is still waiting for an event loop when the process ends.
    void TearDown() override {
        server.reset();
        // Deleting one object can post the deletion of another, so a single round would not reach
        // them all.
        for (int round = 0; round < 5; ++round) {
            // Sent by hand because processEvents leaves deferred deletes waiting when no event
            // loop is running.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // The test certificate replaces the whole list of authorities, so this server is trusted and
    // no other. The limits are copied now; a test that wants others must change them before this
    // call.
    std::shared_ptr<NetworkTransport> transport() {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates({certificate.certificate});
        return std::make_shared<NetworkTransport>(ssl, limits);
    }

    // Builds an updater, not yet started, for build 3 on system 6.1.0. Build 4 is therefore news
    // and build 2 is not. It points to the fixture's policy and folder and must not outlive them.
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
        // A fixed clock, so that the stored time of the last check can be compared exactly.
        setup.now = [] { return std::int64_t{1'800'000'000}; };
        return std::make_unique<SoftwareUpdater>(std::move(setup));
    }

    // The maker's feed with one build, and the file it names serving
    // `servedPayload`.
    void serveFeed(const std::string& servedPayload, int build = 4) {
        const std::string url = (server->base() + "/Kestrovan-0.4.bin").toStdString();
        // The entry is signed for `payload` whatever is served. A test passes other bytes to get a
        // download that does not match its signature.
        serveFeed({signedEntry(signer, build, "0." + std::to_string(build), url, payload)});
        server->answers["/Kestrovan-0.4.bin"] = {200, QByteArray::fromStdString(servedPayload)};
    }

    // Replaces the feed alone. A file served before stays in place.
    void serveFeed(const std::vector<Entry>& entries) {
        server->answers["/appcast.xml"] = {200, QByteArray::fromStdString(feedXml(entries))};
    }
};

// The whole way through: the feed is fetched, the item offered, the file downloaded, checked and
// handed over. The driver answers "download" by default, so one call starts all of it.
TEST_F(EndToEnd, DownloadsVerifiesAndHandsOverASignedBuild) {
    serveFeed(payload);
    auto engine = updater("/appcast.xml");
    ASSERT_EQ(engine->start(), std::nullopt);
    EXPECT_EQ(driver->permissionAsked, 1) << "the first start asks before any automatic check";
    EXPECT_TRUE(engine->automaticallyChecksForUpdates());
    engine->checkForUpdates();
    // A check ends for good or bad; the outcome is read from the driver afterwards. Running out of
    // time is reported here as a failure.
    ASSERT_TRUE(runEventsUntil([&] { return !engine->checking(); }));
    EXPECT_TRUE(driver->errors.empty()) << (driver->errors.empty() ? "" : driver->errors[0]);
    ASSERT_EQ(driver->offered.size(), 1U);
    // The heading and item marks have been turned into text, while the HTML tags of the notes come
    // out unchanged.
    EXPECT_EQ(driver->offeredNotes, "New\n\n• <b>faster</b>") << "notes are text, never markup";
    ASSERT_TRUE(driver->ready);
    EXPECT_EQ(driver->ready->parent_path(), folder);
    EXPECT_EQ(driver->readyBytes, payload);
    struct stat status {};
    ASSERT_EQ(::stat(driver->ready->c_str(), &status), 0);
    // No permission bit for the group or for others may be set.
    EXPECT_EQ(status.st_mode & 0077, 0U) << "the download is private";
    // Nothing about this computer goes out with the requests, and no
    // compressed answer is asked for.
    ASSERT_EQ(server->requests.size(), 2U);
    // Two requests, one for the feed and one for the file. mid(1) skips the request line, and
    // names are compared in lowercase because HTTP does not tell their case apart.
    for (const QByteArray& request : server->requests) {
        EXPECT_FALSE(request.contains("6.1")) << request.toStdString();
        EXPECT_TRUE(request.contains("\r\nAccept-Encoding: identity\r\n")) << request.toStdString();
        for (const QByteArray& line : request.trimmed().split('\n').mid(1)) {
            const QByteArray name = line.left(line.indexOf(':')).toLower();
            EXPECT_TRUE(name == "host" || name == "user-agent" || name == "accept-encoding" || name == "connection")
                << "sent " << line.trimmed().toStdString();
        }
    }
}

// Turning checks on before start() must schedule nothing. start() then schedules from the stored
// setting, and turning them off afterwards has to reach the policy too, which gives exactly true
// and then false.
TEST_F(EndToEnd, SchedulesAutomaticChecksOnlyWhenTheUserAgreed) {
    std::vector<bool> scheduled;
    policy.onSchedule = [&](bool on) { scheduled.push_back(on); };
    // With this key set the question counts as asked, so the stored choice is used as it is.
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
    // One "k" becomes an "x". The length still fits, so the contents have to be checked to notice
    // it.
    tampered[100] = 'x';
    serveFeed(tampered);
    auto engine = updater("/appcast.xml");
    ASSERT_EQ(engine->start(), std::nullopt);
    engine->checkForUpdates();
    ASSERT_TRUE(runEventsUntil([&] { return !engine->checking(); }));
    EXPECT_FALSE(driver->ready);
    ASSERT_EQ(driver->errors.size(), 1U);
    EXPECT_NE(driver->errors[0].find("signature"), std::string::npos) << driver->errors[0];
    // Neither the refused file nor any partial one is left behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// One updater makes three checks in turn: a build 2 older than its own, a build 4 that is skipped,
// and the same build 4 again, this time in the background.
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
    // false marks a check that the user did not ask for. In such a check a skipped build stays
    // unmentioned.
    engine->check(false);
    ASSERT_TRUE(runEventsUntil([&] { return !engine->checking(); }));
    EXPECT_EQ(driver->offered.size(), 1U);
    EXPECT_EQ(defaults->integer(SoftwareUpdater::skippedBuildKey), 4);
    engine->check(false);
    ASSERT_TRUE(runEventsUntil([&] { return !engine->checking(); }));
    // Still 1 from the check before. The skip was stored under its key, and the next check read it
    // there.
    EXPECT_EQ(driver->offered.size(), 1U) << "the skipped build is not offered again unasked";
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(EndToEnd, ARelabelledOrUnreadableBuildIsNotOffered) {
    // Genuine items the maker signed, for an older build and for a newer system.
    const std::string url = (server->base() + "/Kestrovan-0.4.bin").toStdString();
    const Entry older = signedEntry(signer, 2, "0.2", url, payload);
    const Entry elsewhere = signedEntry(signer, 4, "0.4", url, payload, "7.0");
    // Copies carry the old signatures along: build 2 now claims to be 4, and the build for 7.0
    // claims to run anywhere. The files are genuine, but the statement no longer matches the
    // facts.
    Entry newer = older;
    newer.build = 4;
    newer.version = "0.4";
    Entry here = elsewhere;
    here.minimumSystem.clear();
    Entry unreadable = signedEntry(signer, 4, "0.4", url, payload);
    // Changed after signing as well, yet not reported as an error: an item that fits no system is
    // passed over and the check ends as up to date.
    unreadable.minimumSystem = "6.x";
    const std::vector<std::tuple<const char*, Entry, bool>> cases{
        {"an older build relabelled as newer", newer, true},
        {"another system's build relabelled as one for any", here, true},
        {"a minimum system that is not a version", unreadable, false},
    };
    for (const auto& [name, entry, reported] : cases) {
        serveFeed({entry});
        // The genuine file is on offer, so a download would succeed if it were reached. The
        // refusal has to come from the item's facts.
        server->answers["/Kestrovan-0.4.bin"] = {200, QByteArray::fromStdString(payload)};
        *driver = FakeDriver{};
        auto engine = updater("/appcast.xml");
        ASSERT_EQ(engine->start(), std::nullopt);
        engine->checkForUpdates();
        ASSERT_TRUE(runEventsUntil([&] { return !engine->checking(); })) << name;
        EXPECT_TRUE(driver->offered.empty()) << name;
        EXPECT_FALSE(driver->ready) << name;
        if (reported) {
            ASSERT_EQ(driver->errors.size(), 1U) << name;
            EXPECT_NE(driver->errors[0].find("build 4 without the maker's signature"), std::string::npos)
                << name << ": " << driver->errors[0];
        } else {
            EXPECT_EQ(driver->upToDate, 1) << name;
        }
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << name;
    }
}

TEST_F(EndToEnd, ARedirectToPlainHttpIsRefused) {
    serveFeed(payload);
    // The target is the same port and a feed that exists; the scheme is the one thing wrong with
    // it.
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

// Tries a short chain, the longest one allowed and one hop more. For two hops, /chain2/1 answers
// 307 with a full address and /chain2/2 answers 301 with the bare path of the feed.
TEST_F(EndToEnd, RedirectChainsOfUpToFiveHopsAreFollowed) {
    server->answers["/appcast.xml"] = {200, "<rss/>"};
    const auto capped = transport();
    for (const int hops : {2, 5, 6}) {
        // /chainN/1 leads to /chainN/2 and so on; the last hop to the feed.
        // Absolute and relative addresses take turns.
        const QByteArray chain = "/chain" + QByteArray::number(hops) + "/";
        for (int hop = 1; hop <= hops; ++hop) {
            const QByteArray next = hop == hops ? QByteArray("/appcast.xml") : chain + QByteArray::number(hop + 1);
            server->answers[chain + QByteArray::number(hop)] = {hop % 2 == 0 ? 301 : 307, "",
                                                                hop % 2 == 0 ? next : server->base().toUtf8() + next};
        }
        // Requests are counted per chain, so those of the chain before must not be included.
        server->requests.clear();
        std::optional<std::string> error;
        QByteArray body;
        bool done = false;
        capped->fetch(QUrl(server->base() + QString::fromUtf8(chain) + "1"), 1000,
                      [&](QByteArray b, UpdateTransport::Error e) {
                          body = std::move(b);
                          error = std::move(e);
                          done = true;
                      });
        ASSERT_TRUE(runEventsUntil([&] { return done; })) << hops << " hops";
        if (hops <= NetworkTransport::maxRedirects) {
            EXPECT_EQ(error, std::nullopt) << hops << " hops";
            EXPECT_EQ(body, "<rss/>") << hops << " hops";
            // Two hops make three requests: one for each redirect and one for the feed.
            EXPECT_EQ(server->requests.size(), static_cast<std::size_t>(hops + 1)) << "one request a hop";
        } else {
            ASSERT_TRUE(error);
            EXPECT_NE(error->find("redirected more than 5 times"), std::string::npos) << *error;
            // The first request and five followed redirects make six. The sixth redirect is
            // received, but its target is not asked for.
            EXPECT_EQ(server->requests.size(), static_cast<std::size_t>(hops)) << "the sixth hop is not followed";
        }
    }
}

TEST_F(EndToEnd, AnUntrustedCertificateIsRefused) {
    serveFeed(payload);
    // The default configuration does not know the test certificate, so the handshake has to fail
    // although feed and file are in order.
    auto plain = std::make_shared<NetworkTransport>(QSslConfiguration::defaultConfiguration(), limits);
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
    // The condition never holds, so this runs events for the full 200 ms.
    runEventsUntil([] { return false; }, 200);
}

// The answers are sent byte for byte as written. An answer counts when its framing shows where it
// ends, by a length or by a last chunk; an expected nullopt means the fetch must fail. The chunk
// of 3E9 bytes is 1001 in decimal, one above the cap of 1000, and is refused on its size line
// before any data.
TEST_F(EndToEnd, AnswersAreReadByTheirFramingOnly) {
    const auto capped = transport();
    const std::vector<std::tuple<const char*, QByteArray, std::optional<QByteArray>>> cases{
        {"chunks, an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n<rss \r\n2;note=x\r\n/>\r\n0\r\nX-End: 1\r\n\r\n",
         QByteArray("<rss />")},
        {"an interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc",
         QByteArray("abc")},
        {"no length: ends only with the close", "HTTP/1.1 200 OK\r\n\r\nabc", std::nullopt},
        {"a compressed transfer", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", std::nullopt},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", std::nullopt},
        {"a chunk over the cap", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3E9\r\n", std::nullopt},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", std::nullopt},
    };
    for (const auto& [name, answer, body] : cases) {
        // The status here goes unused, as a raw answer contains its own status line.
        server->answers["/framed"] = {200, answer, {}, FeedServer::Answer::Ending::raw};
        std::optional<QByteArray> read;
        bool done = false;
        capped->fetch(QUrl(server->base() + "/framed"), 1000, [&](QByteArray b, UpdateTransport::Error e) {
            // Left unset on an error, so an empty body that was accepted would differ from a
            // refusal.
            if (!e) {
                read = std::move(b);
            }
            done = true;
        });
        ASSERT_TRUE(runEventsUntil([&] { return done; })) << name;
        EXPECT_EQ(read, body) << name;
    }
}

// 5000 bytes against a cap of 1000. The caller gets the error and an empty body, never the part
// that came before the cut.
TEST_F(EndToEnd, AnAnswerOverTheCapIsCutOff) {
    server->answers["/big"] = {200, QByteArray(5000, 'b')};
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

// The bytes the process holds on its heap now: what a transfer buffers shows
// here, however fast it goes.
std::size_t heldBytes() {
#ifdef KESTROVAN_ASAN
    // The sanitizer's allocator keeps its own count; glibc's sees nothing.
    return __sanitizer_get_current_allocated_bytes();
#else
    // Adds both kinds of memory: blocks in use inside the heap and large blocks mapped on their
    // own, which the first number leaves out. A big buffer would otherwise not show.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// Deflated zeros, a thousandfold smaller than what they unpack to: the first
// piece starts a gzip stream; the second can follow it, and itself, forever
// (each ends in a full flush, so none refers back).
std::pair<QByteArray, QByteArray> gzipBomb() {
    z_stream stream{};
    // 15 is the largest window; adding 16 makes zlib write a gzip header in place of its own.
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> zeros(1 << 20, 0);
    std::vector<unsigned char> out(1 << 16);
    const auto deflateZeros = [&] {
        QByteArray piece;
        stream.next_in = zeros.data();
        stream.avail_in = static_cast<uInt>(zeros.size());
        // Output that fills the buffer to the last byte may not be all there is, so deflate is
        // called again until it leaves room.
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, Z_FULL_FLUSH);
            piece.append(reinterpret_cast<const char*>(out.data()),
                         static_cast<qsizetype>(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
        return piece;
    };
    // The order counts: the first call also brings out the gzip header, the second gives pure
    // data. The stream is never finished, so neither piece holds an end mark and the second can be
    // repeated.
    QByteArray first = deflateZeros();
    QByteArray again = deflateZeros();
    deflateEnd(&stream);
    return {first, again};
}

// The compressed answer must be turned down for its encoding, and the plain endless one must stop
// at the cap of 1 MiB, both when fetched into memory and when written to a file.
TEST_F(EndToEnd, CompressedOrEndlessAnswersEndWithLittleHeld) {
    const auto [bombStart, bomb] = gzipBomb();
    server->answers["/bomb.xml"] = {
        200, bomb, {}, FeedServer::Answer::Ending::endless, "OK", "Content-Encoding: gzip\r\n", bombStart};
    server->answers["/endless"] = {200, QByteArray(4096, 'e'), {}, FeedServer::Answer::Ending::endless};
    const auto bounded = transport();
    // Taken after the answers are built, so their size is not counted as growth. What the server
    // queues while sending does count, since it lives in the same process.
    const std::size_t before = heldBytes();
    std::size_t peak = before;
    for (const auto& [path, download, expected] :
         {std::tuple{"/bomb.xml", false, "compressed"}, std::tuple{"/endless", false, "larger than 1048576"},
          std::tuple{"/endless", true, "larger than 1048576"}}) {
        std::optional<std::string> error;
        bool done = false;
        const auto url = QUrl(server->base() + path);
        const auto file = folder / "endless.bin";
        if (download) {
            bounded->download(url, file, SoftwareUpdater::maxFeedBytes, [&](UpdateTransport::Error e) {
                error = e;
                done = true;
            });
        } else {
            bounded->fetch(url, SoftwareUpdater::maxFeedBytes, [&](QByteArray, UpdateTransport::Error e) {
                error = e;
                done = true;
            });
        }
        // The cap ends it, as the error says below; the wait only guards
        // against a hang, and gives up before the deadline would end it.
        static_assert(testing::hangGuard < TransportLimits{}.fetchDeadline);
        runEventsUntil([&] {
            // Measured each time the condition is asked, which catches a buffer that has been
            // freed again by the end.
            peak = std::max(peak, heldBytes());
            return done;
        });
        ASSERT_TRUE(done) << path << ": still reading after " << server->sent[path] << " bytes";
        ASSERT_TRUE(error) << path;
        EXPECT_NE(error->find(expected), std::string::npos) << path << ": " << *error;
        // 16 MiB of room for a cap of 1 MiB: enough for TLS and the server's queue, far too little
        // for a transfer that kept all it read.
        EXPECT_LT(peak - before, std::size_t{16} << 20) << path << ": held bytes grew that much";
        // A download that failed must take its file with it. After the two fetches there was none
        // to begin with.
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST_F(EndToEnd, AnAnswerCutShortOrFallenSilentIsAnError) {
    server->answers["/cut"] = {200, QByteArray(100, 'c'), {}, FeedServer::Answer::Ending::cut};
    server->answers["/slow"] = {200, QByteArray(100, 's'), {}, FeedServer::Answer::Ending::stalls};
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates({certificate.certificate});
    // Sets the silence limit to 300 ms and leaves the others at their defaults, so the stalled
    // answer fails quickly.
    constexpr NetworkTransport::Limits impatientLimits{std::chrono::milliseconds(300)};
    const auto impatient = std::make_shared<NetworkTransport>(ssl, impatientLimits);
    // Past the silence limit, with room for a loaded machine; the deadline,
    // which would end a silent answer too, is later still.
    const auto wait = impatientLimits.silence + testing::hangGuard;
    // If the deadline could fall within the wait, it might end the silent answer first and the
    // test would not show which limit worked.
    static_assert(impatientLimits.fetchDeadline > impatientLimits.silence + testing::hangGuard);
    for (const char* path : {"/cut", "/slow"}) {
        std::optional<std::string> error;
        bool done = false;
        impatient->fetch(QUrl(server->base() + path), 1000, [&](QByteArray body, UpdateTransport::Error e) {
            EXPECT_TRUE(body.isEmpty()) << path << ": " << body.size() << " bytes";
            error = e;
            done = true;
        });
        ASSERT_TRUE(runEventsUntil([&] { return done; }, static_cast<int>(wait.count()))) << path;
        ASSERT_TRUE(error) << path;
        // The cut connection may be reported in any words; the silent one has to be named as such.
        if (std::string(path) == "/slow") {
            EXPECT_NE(error->find("stopped answering"), std::string::npos) << *error;
        }
    }
}

TEST_F(EndToEnd, ACheckThatNeverEndsStopsAtItsDeadlineAndTheNextOneRuns) {
    // Never silent for long, never done: only the deadline ends it.
    server->answers["/appcast.xml"] = {200, QByteArray(1000, ' '), {}, FeedServer::Answer::Ending::trickles};
    // Must be set before updater(), which copies the limits into its transport. A byte arrives
    // each 100 ms, so the silence limit is not reached and this one has to act.
    limits.fetchDeadline = std::chrono::milliseconds(800);
    auto engine = updater("/appcast.xml");
    ASSERT_EQ(engine->start(), std::nullopt);
    engine->checkForUpdates();
    // Past the deadline, with room for a loaded machine: the trickle would
    // end of itself only after 200 s.
    ASSERT_TRUE(runEventsUntil([&] { return !engine->checking(); },
                               static_cast<int>((limits.fetchDeadline + testing::hangGuard).count())));
    ASSERT_EQ(driver->errors.size(), 1U);
    EXPECT_NE(driver->errors[0].find("took too long"), std::string::npos) << driver->errors[0];

    // Puts a good feed under the same path. The same updater must have dropped the first transfer
    // completely to run this check.
    serveFeed(payload);
    engine->checkForUpdates();
    ASSERT_TRUE(runEventsUntil([&] { return !engine->checking(); }));
    EXPECT_EQ(driver->offered.size(), 1U) << "a new check runs after the deadline";
    EXPECT_TRUE(driver->ready);
}

// Calls start() without a transport or a download folder: the settings are judged before anything
// is fetched. The result is empty when the start succeeded.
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
    // Unlike the engine's start(), the error is not taken from a return value here but asked for
    // afterwards.
    updater.start();
    ASSERT_TRUE(updater.startError());
    EXPECT_NE(updater.startError()->find("feed"), std::string::npos);
}

// The labels of `box` that Qt would draw as rich text, and whether one of
// them shows `literal` as it is.
std::string richLabels(const QWidget& box, const QString& literal) {
    std::string problems;
    bool shown = false;
    // Searches all levels below the box, which reaches the labels that QMessageBox creates for
    // itself.
    for (const QLabel* label : box.findChildren<QLabel*>()) {
        const Qt::TextFormat format = label->textFormat();
        // AutoText leaves the choice to Qt, which guesses from the text, so the same guess is made
        // here. A label set to plain text passes whatever it contains.
        if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
            problems += "a label is drawn as rich text: " + label->text().toStdString() + "\n";
        }
        shown = shown || label->text().contains(literal);
    }
    if (!shown) {
        problems += "no label shows " + literal.toStdString() + "\n";
    }
    return problems;
}

// The live dialogs over the real transport, from a feed and a server that
// put links in what they send. Runs in a process of its own: message boxes
// need a QApplication, which cannot share a process with the other tests'
// QGuiApplication. Ends the process: 0 when every label showed its text
// literally, else 1 after telling why.
[[noreturn]] void dialogsShowNetworkTextLiterally() {
    // Has to precede the application object, which picks its platform when it is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv for as long as it lives, so these are static
    // and the name is a writable array.
    static int argc = 1;
    static char name[] = "test_direct";
    static char* argv[] = {name, nullptr};
    auto* application = new QApplication(argc, argv);
    // Runs events in slices of 20 ms until the condition holds or time is up. Deferred deletes are
    // sent by hand, as no event loop is running to take them.
    const auto runUntil = [](const std::function<bool()>& done) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!done() && elapsed.elapsed() < testing::hangGuardMilliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return done();
    };
    // Finds the message box now on screen, or null. Hidden boxes are passed over, since a closed
    // one may still wait for its deletion.
    const auto openBox = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
                return box;
            }
        }
        return static_cast<QMessageBox*>(nullptr);
    };

    const testing::TestCertificate certificate;
    const testing::SigningKey signer;
    FeedServer server(certificate);
    const QByteArray link = R"(<a href="https://127.0.0.1/fixed.bin">get the fixed build here</a>)";
    const std::string payload = "payload";
    // The link stands in for the version text. It is signed with the rest, so the item passes the
    // checks and gets as far as the dialog.
    server.answers["/appcast.xml"] = {
        200, QByteArray::fromStdString(feedXml({signedEntry(
                 signer, 4, link.toStdString(), (server.base() + "/Kestrovan-0.4.bin").toStdString(), payload)}))};
    // Here the link is the reason phrase of a failed answer, the other text from the server that
    // could end up in a dialog.
    server.answers["/broken.xml"] = {503, "", {}, FeedServer::Answer::Ending::whole, link};

    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates({certificate.certificate});
    const testing::TempFolder temp;
    const auto& folder = temp.path();
    const auto updater = [&](const QString& feed) {
        SoftwareUpdater::Setup setup;
        setup.feed = (server.base() + feed).toStdString();
        setup.publicKey = base64(signer.publicKey());
        setup.build = 3;
        setup.version = "0.3";
        setup.defaults = std::make_shared<MemoryUserDefaults>();
        // Keeps the permission question from opening first, which would be taken for the dialog
        // under test.
        setup.defaults->setBool(SoftwareUpdater::askedAlreadyKey, true);
        setup.transport = std::make_shared<NetworkTransport>(ssl);
        setup.driver = makeUpdateDialogs();
        setup.downloadFolder = [folder] { return folder; };
        setup.now = [] { return std::int64_t{0}; };
        return std::make_unique<SoftwareUpdater>(std::move(setup));
    };

    std::string problems;
    for (const auto& [feed, literal, picture] :
         {std::tuple{"/appcast.xml", QString::fromUtf8(link), "update-offer.png"},
          std::tuple{"/broken.xml", QStringLiteral("503"), "update-failed.png"}}) {
        auto engine = updater(QString::fromUtf8(feed));
        engine->start();
        engine->checkForUpdates();
        QMessageBox* box = nullptr;
        // The condition also stores the box it finds, for use below.
        if (!runUntil([&] { return (box = openBox()) != nullptr; })) {
            problems += std::string(feed) + ": no dialog\n";
            continue;
        }
        box->grab().save(QString::fromStdString((std::filesystem::path(::testing::TempDir()) / picture).string()));
        problems += richLabels(*box, literal);
        // Closes the box the way Escape does. The wait that follows matters: a box still open
        // would be found again in the next round.
        box->reject();
        runUntil([&] { return !engine->checking() && openBox() == nullptr; });
    }
    std::fputs(problems.c_str(), stderr);
    // _Exit does not flush stdio, so the report would be lost without this.
    std::fflush(stderr);
    (void)application;
    // Ends without destructors or exit handlers, so the application object made above is never
    // taken down.
    std::_Exit(problems.empty() ? 0 : 1);
}

TEST(UpdateDialogs, ShowWhatTheNetworkSentAsPlainText) {
    // In this style the child process runs the test program afresh for this one test, so it has no
    // QGuiApplication left over from other tests. The default style would fork this process as it
    // stands.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern matches any output, so the exit code alone decides.
    EXPECT_EXIT(dialogsShowNetworkTextLiterally(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrovan
