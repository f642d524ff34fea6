#include "direct/UpdateTransport.h"

#include <QSslSocket>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <memory>

namespace kestrovan {

namespace {

using Error = UpdateTransport::Error;

// The status line and headers of an answer are never longer; neither is a
// chunk's size line or a trailer line.
constexpr qsizetype maxHeadBytes = 32 * 1024;
constexpr qsizetype maxLineBytes = 1024;
// What the socket may hold before it is read: with the body's cap, all the
// memory a transfer takes.
constexpr qint64 socketBufferBytes = 64 * 1024;

bool isHttps(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

std::string larger(qint64 maxBytes) {
    return "the answer is larger than " + std::to_string(maxBytes) + " bytes";
}

// A whole number of digits only (in `base`), or none.
std::optional<qint64> parseCount(const QByteArray& text, int base) {
    if (text.isEmpty() || text.size() > 15) {
        return std::nullopt;
    }
    for (const char c : text) {
        if (!(base == 16 ? std::isxdigit(static_cast<unsigned char>(c))
                         : std::isdigit(static_cast<unsigned char>(c)))) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, base);
    return ok ? std::optional(value) : std::nullopt;
}

// One GET over its own connection, and the redirects it leads to. It ends
// once, through `done`, and then deletes itself.
class Exchange final : public QObject {
public:
    Exchange(QObject* parent, QSslConfiguration ssl, std::chrono::milliseconds silence, qint64 maxBytes,
             std::function<bool(const QByteArray&)> sink, std::function<void(Error)> done)
        : QObject(parent), ssl_(std::move(ssl)), maxBytes_(maxBytes), sink_(std::move(sink)), done_(std::move(done)) {
        silence_.setSingleShot(true);
        silence_.setInterval(silence);
        connect(&silence_, &QTimer::timeout, this, [this] { finish("the update server stopped answering"); });
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, [this] { finish("the update server took too long to answer"); });
    }

    void start(const QUrl& url, std::chrono::milliseconds deadline) {
        deadline_.start(deadline);
        open(url);
    }

private:
    enum class Phase { head, body, chunkSize, chunkData, chunkEnd, trailer };

    void open(const QUrl& url) {
        url_ = url;
        phase_ = Phase::head;
        pending_.clear();
        socket_ = new QSslSocket(this);
        socket_->setSslConfiguration(ssl_);
        socket_->setReadBufferSize(socketBufferBytes);
        connect(socket_, &QSslSocket::encrypted, this, &Exchange::sendRequest);
        connect(socket_, &QSslSocket::readyRead, this, &Exchange::receive);
        connect(socket_, &QSslSocket::disconnected, this, &Exchange::closed);
        connect(socket_, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::RemoteHostClosedError) {
                closed();
            } else if (socket_ != nullptr) {
                finish("the update server could not be reached: " + socket_->errorString().toStdString());
            }
        });
        silence_.start();
        socket_->connectToHostEncrypted(url.host(), static_cast<quint16>(url.port(443)));
    }

    // Only what HTTP/1.1 needs, the program's name and the refusal of
    // compressed answers: no language, no cookies, nothing else.
    void sendRequest() {
        silence_.start();
        QByteArray target = url_.path(QUrl::FullyEncoded).toLatin1();
        if (target.isEmpty()) {
            target = "/";
        }
        if (url_.hasQuery()) {
            target += '?' + url_.query(QUrl::FullyEncoded).toLatin1();
        }
        QByteArray host = url_.host(QUrl::FullyEncoded).toLatin1();
        if (host.contains(':')) {
            host = '[' + host + ']';
        }
        if (url_.port() != -1 && url_.port() != 443) {
            host += ':' + QByteArray::number(url_.port());
        }
        socket_->write("GET " + target + " HTTP/1.1\r\nHost: " + host +
                       "\r\nUser-Agent: Kestrovan\r\nAccept-Encoding: identity\r\nConnection: close\r\n\r\n");
    }

    void receive() {
        while (!over_ && socket_ != nullptr && socket_->bytesAvailable() > 0) {
            const QByteArray piece = socket_->read(socketBufferBytes);
            if (piece.isEmpty()) {
                break;
            }
            silence_.start();
            pending_ += piece;
            parse();
        }
    }

    void closed() {
        if (over_ || socket_ == nullptr) {
            return;
        }
        QSslSocket* const before = socket_;
        receive();
        // The answer may have been whole, or a redirect may have moved on.
        if (!over_ && socket_ == before) {
            finish("the update server closed the connection before the answer was complete");
        }
    }

    // Takes what it can from `pending_`, leaving an unfinished line there.
    void parse() {
        QSslSocket* const current = socket_;
        while (!over_ && socket_ == current) {
            switch (phase_) {
                case Phase::head: {
                    const qsizetype end = pending_.indexOf("\r\n\r\n");
                    if (end < 0) {
                        if (pending_.size() > maxHeadBytes) {
                            finish("the update server's answer is not HTTP");
                        }
                        return;
                    }
                    const QByteArray head = pending_.left(end);
                    pending_.remove(0, end + 4);
                    readHead(head);
                    break;
                }
                case Phase::body:
                case Phase::chunkData: {
                    if (pending_.isEmpty()) {
                        return;
                    }
                    const qsizetype take = static_cast<qsizetype>(std::min<qint64>(left_, pending_.size()));
                    if (!deliver(pending_.left(take))) {
                        return;
                    }
                    pending_.remove(0, take);
                    left_ -= take;
                    if (left_ == 0) {
                        if (phase_ == Phase::body) {
                            finish(std::nullopt);
                            return;
                        }
                        phase_ = Phase::chunkEnd;
                    }
                    break;
                }
                case Phase::chunkEnd:
                    if (pending_.size() < 2) {
                        return;
                    }
                    if (!pending_.startsWith("\r\n")) {
                        finish("the update server's answer is not HTTP");
                        return;
                    }
                    pending_.remove(0, 2);
                    phase_ = Phase::chunkSize;
                    break;
                case Phase::chunkSize:
                case Phase::trailer: {
                    const qsizetype end = pending_.indexOf("\r\n");
                    if (end < 0) {
                        if (pending_.size() > maxLineBytes) {
                            finish("the update server's answer is not HTTP");
                        }
                        return;
                    }
                    const QByteArray line = pending_.left(end);
                    pending_.remove(0, end + 2);
                    if (phase_ == Phase::trailer) {
                        if (line.isEmpty()) {
                            finish(std::nullopt);
                            return;
                        }
                        break;
                    }
                    const auto size = parseCount(line.split(';').value(0).trimmed(), 16);
                    if (!size) {
                        finish("the update server's answer is not HTTP");
                        return;
                    }
                    if (received_ + *size > maxBytes_) {
                        finish(larger(maxBytes_));
                        return;
                    }
                    left_ = *size;
                    phase_ = *size == 0 ? Phase::trailer : Phase::chunkData;
                    break;
                }
            }
        }
    }

    void readHead(const QByteArray& head) {
        const QList<QByteArray> lines = head.split('\n');
        const QByteArray statusLine = lines.value(0).trimmed();
        const auto status = parseCount(statusLine.mid(9, 3), 10);
        if (!statusLine.startsWith("HTTP/1.") || statusLine.size() < 12 || statusLine[8] != ' ' || !status ||
            (statusLine.size() > 12 && statusLine[12] != ' ')) {
            finish("the update server's answer is not HTTP");
            return;
        }
        if (*status >= 100 && *status < 200 && *status != 101) {
            return;  // an interim answer: the real one follows
        }
        std::optional<QByteArray> length;
        QByteArray transferEncoding;
        QByteArray contentEncoding;
        QByteArray location;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0) {
                finish("the update server's answer is not HTTP");
                return;
            }
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            if (name == "content-length") {
                if (length && *length != value) {
                    finish("the update server's answer is not HTTP");
                    return;
                }
                length = value;
            } else if (name == "transfer-encoding") {
                transferEncoding += (transferEncoding.isEmpty() ? "" : ",") + value.toLower();
            } else if (name == "content-encoding") {
                contentEncoding += (contentEncoding.isEmpty() ? "" : ",") + value.toLower();
            } else if (name == "location") {
                location = value;
            }
        }
        if (*status == 301 || *status == 302 || *status == 303 || *status == 307 || *status == 308) {
            redirect(location, *status);
            return;
        }
        if (*status != 200) {
            finish("the update server answered " + std::to_string(*status));
            return;
        }
        if (!contentEncoding.isEmpty() && contentEncoding != "identity") {
            finish("the update server sent a compressed answer, which is refused");
            return;
        }
        if (!transferEncoding.isEmpty()) {
            if (transferEncoding != "chunked") {
                finish("the update server sent an encoded answer, which is refused");
                return;
            }
            phase_ = Phase::chunkSize;
            return;
        }
        const auto bytes = length ? parseCount(*length, 10) : std::nullopt;
        if (!bytes) {
            finish("the update server's answer has no length");
            return;
        }
        if (*bytes > maxBytes_) {
            finish(larger(maxBytes_));
            return;
        }
        if (*bytes == 0) {
            finish(std::nullopt);
            return;
        }
        left_ = *bytes;
        phase_ = Phase::body;
    }

    void redirect(const QByteArray& location, qint64 status) {
        if (location.isEmpty()) {
            finish("the update server answered " + std::to_string(status) + " without an address");
            return;
        }
        const QUrl target = url_.resolved(QUrl(QString::fromUtf8(location)));
        if (!isHttps(target)) {
            finish("refused a redirect to " + target.toString().toStdString() + ": only https addresses are used");
            return;
        }
        if (redirects_ == NetworkTransport::maxRedirects) {
            finish("the update server redirected more than " + std::to_string(NetworkTransport::maxRedirects) +
                   " times");
            return;
        }
        ++redirects_;
        dropSocket();
        open(target);
    }

    bool deliver(const QByteArray& piece) {
        received_ += piece.size();
        if (received_ > maxBytes_) {
            finish(larger(maxBytes_));
            return false;
        }
        if (!sink_(piece)) {
            finish("the answer could not be stored");
            return false;
        }
        return true;
    }

    void dropSocket() {
        if (socket_ != nullptr) {
            socket_->disconnect(this);
            socket_->abort();
            socket_->deleteLater();
            socket_ = nullptr;
        }
    }

    void finish(Error error) {
        if (over_) {
            return;
        }
        over_ = true;
        silence_.stop();
        deadline_.stop();
        dropSocket();
        deleteLater();
        const auto done = std::move(done_);
        done(std::move(error));
    }

    QSslConfiguration ssl_;
    qint64 maxBytes_;
    std::function<bool(const QByteArray&)> sink_;
    std::function<void(Error)> done_;
    QTimer silence_;
    QTimer deadline_;
    QUrl url_;
    QSslSocket* socket_ = nullptr;
    int redirects_ = 0;
    bool over_ = false;
    Phase phase_ = Phase::head;
    QByteArray pending_;
    qint64 left_ = 0;
    qint64 received_ = 0;
};

}  // namespace

NetworkTransport::NetworkTransport(Limits limits, QObject* parent) : QObject(parent), limits_(limits) {}

NetworkTransport::NetworkTransport(QSslConfiguration ssl, Limits limits, QObject* parent)
    : QObject(parent), ssl_(std::move(ssl)), limits_(limits) {}

const QSslConfiguration& NetworkTransport::ssl() {
    if (!ssl_) {
        ssl_ = QSslConfiguration::defaultConfiguration();
    }
    // Never weaken the peer check, whatever the configuration handed in says.
    ssl_->setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl_->setAllowedNextProtocols({QByteArrayLiteral("http/1.1")});
    return *ssl_;
}

void NetworkTransport::get(const QUrl& url, qint64 maxBytes, std::chrono::milliseconds deadline,
                           std::function<bool(const QByteArray&)> sink, std::function<void(Error error)> done) {
    if (!isHttps(url)) {
        done("refused to fetch " + url.toString().toStdString() + ": only https addresses are used");
        return;
    }
    auto* exchange = new Exchange(this, ssl(), limits_.silence, maxBytes, std::move(sink), std::move(done));
    exchange->start(url, deadline);
}

void NetworkTransport::fetch(const QUrl& url, qint64 maxBytes, std::function<void(QByteArray body, Error error)> done) {
    auto body = std::make_shared<QByteArray>();
    get(
        url, maxBytes, limits_.fetchDeadline,
        [body](const QByteArray& piece) {
            body->append(piece);
            return true;
        },
        [body, done](Error error) { done(error ? QByteArray() : *body, std::move(error)); });
}

void NetworkTransport::download(const QUrl& url, const std::filesystem::path& to, qint64 maxBytes,
                                std::function<void(Error error)> done) {
    const int descriptor = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        done("the download could not be created in " + to.parent_path().string());
        return;
    }
    auto file = std::shared_ptr<int>(new int(descriptor), [](int* fd) {
        if (*fd >= 0) {
            ::close(*fd);
        }
        delete fd;
    });
    get(
        url, maxBytes, limits_.downloadDeadline,
        [file](const QByteArray& piece) {
            const char* at = piece.constData();
            qint64 left = piece.size();
            while (left > 0) {
                const ssize_t written = ::write(*file, at, static_cast<std::size_t>(left));
                if (written <= 0) {
                    return false;
                }
                at += written;
                left -= written;
            }
            return true;
        },
        [file, to, done](Error error) {
            if (!error && ::fsync(*file) != 0) {
                error = "the download could not be stored";
            }
            ::close(*file);
            *file = -1;
            if (error) {
                std::error_code ignored;
                std::filesystem::remove(to, ignored);
            }
            done(std::move(error));
        });
}

}  // namespace kestrovan
