#include "direct/UpdateTransport.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace kestrovan {

namespace {

constexpr int maxRedirects = 5;

bool isHttps(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

}  // namespace

NetworkTransport::NetworkTransport(QSslConfiguration ssl, std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), ssl_(std::move(ssl)), timeout_(timeout) {
    // Never weaken the peer check, whatever the configuration handed in says.
    ssl_.setPeerVerifyMode(QSslSocket::VerifyPeer);
    network_.setStrictTransportSecurityEnabled(true);
}

void NetworkTransport::get(const QUrl& url, qint64 maxBytes, std::function<bool(const QByteArray&)> sink,
                           std::function<void(Error error)> done) {
    if (!isHttps(url)) {
        done("refused to fetch " + url.toString().toStdString() + ": only https addresses are used");
        return;
    }
    QNetworkRequest request(url);
    request.setSslConfiguration(ssl_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    request.setTransferTimeout(static_cast<int>(timeout_.count()));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Kestrovan"));

    QNetworkReply* reply = network_.get(request);
    auto failure = std::make_shared<Error>();
    auto received = std::make_shared<qint64>(0);
    const auto stop = [reply, failure](std::string reason) {
        if (!*failure) {
            *failure = std::move(reason);
        }
        reply->abort();
    };
    connect(reply, &QNetworkReply::redirected, reply, [reply, stop](const QUrl& target) {
        if (!isHttps(target)) {
            stop("refused a redirect to " + target.toString().toStdString() + ": only https addresses are used");
            return;
        }
        Q_EMIT reply->redirectAllowed();
    });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, stop] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes) {
            stop("the answer is larger than " + std::to_string(maxBytes) + " bytes");
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, maxBytes, stop, sink, received, failure] {
        if (*failure) {
            return;
        }
        const QByteArray piece = reply->readAll();
        *received += piece.size();
        if (*received > maxBytes) {
            stop("the answer is larger than " + std::to_string(maxBytes) + " bytes");
            return;
        }
        if (!sink(piece)) {
            stop("the answer could not be stored");
        }
    });
    connect(reply, &QNetworkReply::finished, reply, [reply, failure, done] {
        reply->deleteLater();
        if (*failure) {
            done(*failure);
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            done("the update server could not be reached: " + reply->errorString().toStdString());
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200) {
            done("the update server answered " + std::to_string(status));
            return;
        }
        done(std::nullopt);
    });
}

void NetworkTransport::fetch(const QUrl& url, qint64 maxBytes, std::function<void(QByteArray body, Error error)> done) {
    auto body = std::make_shared<QByteArray>();
    get(
        url, maxBytes,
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
        url, maxBytes,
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
