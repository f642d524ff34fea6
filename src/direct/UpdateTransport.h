#pragma once

// How the updater reaches the network: HTTPS only, with the system's
// certificate checks, no redirect to anything but HTTPS, a time limit with no
// data and a size cap. Nothing about the computer is sent beyond the request.

#include <QNetworkAccessManager>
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

class NetworkTransport final : public QObject, public UpdateTransport {
    Q_OBJECT
public:
    // `ssl` is the TLS set-up (the system's by default; tests add their own
    // authority); `timeout` ends a transfer that stays silent that long.
    explicit NetworkTransport(QSslConfiguration ssl = QSslConfiguration::defaultConfiguration(),
                              std::chrono::milliseconds timeout = std::chrono::seconds(30), QObject* parent = nullptr);

    void fetch(const QUrl& url, qint64 maxBytes, std::function<void(QByteArray body, Error error)> done) override;
    void download(const QUrl& url, const std::filesystem::path& to, qint64 maxBytes,
                  std::function<void(Error error)> done) override;

private:
    // Starts a GET; `sink` takes each piece of the body and answers false to stop.
    void get(const QUrl& url, qint64 maxBytes, std::function<bool(const QByteArray&)> sink,
             std::function<void(Error error)> done);

    QNetworkAccessManager network_;
    QSslConfiguration ssl_;
    std::chrono::milliseconds timeout_;
};

}  // namespace kestrovan
