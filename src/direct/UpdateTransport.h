#pragma once

// How the updater reaches the network: HTTPS only, with the system's
// certificate checks, HTTP/1.1 spoken by hand so that nothing is sent but the
// address's host, the program's name and a refusal of compressed answers.
// Redirects lead only to HTTPS, at most five of them. A transfer ends with an
// error when it outgrows its cap (counted as the bytes arrive), when the
// answer is compressed or has no length, when the server falls silent or
// closes the connection early, and when it outlasts its deadline.

#include <QObject>
#include <QSslConfiguration>
#include <QUrl>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kestrovan {

class UpdateTransport {
public:
    using Error = std::optional<std::string>;
    virtual ~UpdateTransport() = default;
    // The body of `url`, at most `maxBytes` long.
    virtual void fetch(const QUrl& url, qint64 maxBytes, std::function<void(QByteArray body, Error error)> done) = 0;
    // Writes the body of `url`, at most `maxBytes` long, to the new file `to`;
    // on any error the file is removed.
    virtual void download(const QUrl& url, const std::filesystem::path& to, qint64 maxBytes,
                          std::function<void(Error error)> done) = 0;
};

struct TransportLimits {
    // A transfer that receives nothing this long ends.
    std::chrono::milliseconds silence = std::chrono::seconds(30);
    // However it goes, a feed read ends after this long, and a download
    // after the other.
    std::chrono::milliseconds fetchDeadline = std::chrono::minutes(2);
    std::chrono::milliseconds downloadDeadline = std::chrono::hours(1);
};

class NetworkTransport final : public QObject, public UpdateTransport {
    Q_OBJECT
public:
    using Limits = TransportLimits;
    static constexpr int maxRedirects = 5;

    // With the system's TLS set-up, taken when the first exchange starts:
    // taking it loads the TLS libraries, which a run that never checks for
    // updates does without.
    explicit NetworkTransport(Limits limits = {}, QObject* parent = nullptr);
    // `ssl` is the TLS set-up (tests add their own authority).
    explicit NetworkTransport(QSslConfiguration ssl, Limits limits = {}, QObject* parent = nullptr);

    // Calls `done` exactly once, at the latest when the deadline has passed.
    void fetch(const QUrl& url, qint64 maxBytes, std::function<void(QByteArray body, Error error)> done) override;
    void download(const QUrl& url, const std::filesystem::path& to, qint64 maxBytes,
                  std::function<void(Error error)> done) override;

private:
    // Starts a GET; `sink` takes each piece of the body and answers false to stop.
    void get(const QUrl& url, qint64 maxBytes, std::chrono::milliseconds deadline,
             std::function<bool(const QByteArray&)> sink, std::function<void(Error error)> done);

    // The TLS set-up, with the peer check this transport insists on.
    const QSslConfiguration& ssl();

    std::optional<QSslConfiguration> ssl_;
    Limits limits_;
};

}  // namespace kestrovan
