/*
 * Decides which launch is the first by trying to connect before listening: if a server answers,
 * this launch hands over its request and is done, else it becomes the server. From then on
 * accept() runs from the event loop, drops peers of other users and reads one line from each of
 * the rest.
 */
#include "shell/LocalSingleInstance.h"

#include "desktop/Notice.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace kestrovan {

namespace {

// Applies to the connecting and to the writing separately, so start() can block for about two
// seconds.
constexpr int connectMs = 1000;
// The longest request read: anything longer is not ours.
constexpr qint64 maxRequest = 64;

// Whether the peer runs as this user; an abstract socket has no file
// permissions, so anyone on the machine could connect.
bool sameUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t length = sizeof(peer);
    // The kernel supplies these credentials, not the peer; when they cannot be had, the peer
    // counts as another user.
    if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) {
        return false;
    }
    return peer.uid == getuid();
}

}  // namespace

LocalSingleInstance::LocalSingleInstance(const std::string& id)
    : name_(QString::fromStdString(id) + "-" + QString::number(getuid())) {}

LocalSingleInstance::~LocalSingleInstance() = default;

SingleInstance::Outcome LocalSingleInstance::start() {
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(name_);
    if (socket.waitForConnected(connectMs)) {
        socket.write(openPanelRequest);
        socket.write("\n");
        // Pushes the buffered bytes out here, without relying on an event loop.
        socket.waitForBytesWritten(connectMs);
        socket.disconnectFromServer();
        return Outcome::handedOver;
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    server_->setMaxPendingConnections(4);
    if (!server_->listen(name_)) {
        desktopNotice("cannot listen for later launches: " + server_->errorString().toStdString());
        // Leaves server_ set only while it listens.
        server_.reset();
        return Outcome::failed;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &LocalSingleInstance::accept);
    return Outcome::first;
}

void LocalSingleInstance::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Connected before the user check, so that a socket aborted there is deleted as well.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!sameUser(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A request may come in pieces: after "open-p" there is no line yet and the next
            // readyRead looks again, unless more than 64 bytes have gathered without a line end.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maxRequest) {
                    socket->abort();
                }
                return;
            }
            const QByteArray line = socket->readLine(maxRequest).trimmed();
            socket->disconnectFromServer();
            if (line == openPanelRequest && openPanel) {
                openPanel();
            }
        });
    }
}

}  // namespace kestrovan
