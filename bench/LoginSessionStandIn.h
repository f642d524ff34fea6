#pragma once

// A login manager of our own on a private system bus, so that a benchmark can
// lock the game's session: it owns org.freedesktop.login1, answers
// GetSessionByPID and GetSession with one session, and emits that session's
// Lock or Unlock for each line "lock" or "unlock" on its standard input. It
// writes "ready" to its standard output once the name is its own, and ends
// when its input closes.

#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusVirtualObject>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace kestrovan::bench {

class LoginManagerStandIn final : public QDBusVirtualObject {
public:
    static constexpr const char* sessionPath = "/org/freedesktop/login1/session/bench";

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        if (member == QStringLiteral("GetSessionByPID") || member == QStringLiteral("GetSession")) {
            connection.send(
                message.createReply(QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(sessionPath)))));
            return true;
        }
        return false;
    }
};

// Runs the stand-in until its input closes; gives the exit status.
inline int runLoginSession(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::systemBus();
    LoginManagerStandIn manager;
    if (!bus.isConnected() || !bus.registerService(QStringLiteral("org.freedesktop.login1")) ||
        !bus.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &manager)) {
        std::puts("no bus");
        return 1;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string line;
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char c = 0;
        if (::read(STDIN_FILENO, &c, 1) != 1) {
            QCoreApplication::quit();
            return;
        }
        if (c != '\n') {
            line += c;
            return;
        }
        if (line == "lock" || line == "unlock") {
            bus.send(QDBusMessage::createSignal(QString::fromLatin1(LoginManagerStandIn::sessionPath),
                                                QStringLiteral("org.freedesktop.login1.Session"),
                                                line == "lock" ? QStringLiteral("Lock") : QStringLiteral("Unlock")));
        }
        line.clear();
    });
    std::puts("ready");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

}  // namespace kestrovan::bench
