/*
 * Keeps one flag, whether to reduce motion, and reports when it flips. The constructor seeds it
 * from the environment, then subscribes to the portal's change signal and asks for the current
 * value without blocking. The reply and later signals both end in apply, which unwraps the value
 * and inverts it. An error reply, or a value that is not a boolean, leaves the flag as it was.
 */
#include "desktop/PortalReduceMotion.h"

#include "desktop/Notice.h"

#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusVariant>

#include <cstdlib>
#include <string_view>

namespace kestrovan {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// The portal wraps the value in one or two variants.
QVariant unwrapped(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

}  // namespace

bool PortalReduceMotion::fromEnvironment() {
    const char* value = std::getenv("KESTROVAN_REDUCE_MOTION");
    // Only the exact text "1" counts; "true" or an empty value leaves motion on.
    return value != nullptr && std::string_view(value) == "1";
}

PortalReduceMotion::PortalReduceMotion(QDBusConnection bus) : bus_(std::move(bus)), reduce_(fromEnvironment()) {
    if (!bus_.isConnected()) {
        desktopNotice("no D-Bus session bus: reduced motion follows KESTROVAN_REDUCE_MOTION alone");
        return;
    }
    // Subscribed before the value is read, so a change made while the reply is under way is not
    // missed.
    bus_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QDBusMessage)));
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call.setArguments({interfaceGroup, animationsKey});
    // The watcher is a child of this object, so destroying the object also drops the pending
    // reply.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *done;
        if (reply.isError()) {
            desktopNotice("the desktop does not say whether to reduce motion: KESTROVAN_REDUCE_MOTION decides");
            return;
        }
        apply(reply.value().variant());
    });
}

void PortalReduceMotion::settingChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() == 3 && arguments[0].toString() == interfaceGroup &&
        arguments[1].toString() == animationsKey) {
        apply(arguments[2]);
    }
}

void PortalReduceMotion::apply(const QVariant& enableAnimations) {
    const QVariant value = unwrapped(enableAnimations);
    if (value.userType() != QMetaType::Bool) {
        return;
    }
    const bool reduce = !value.toBool();
    // With the flag at false, enable-animations=false gives reduce=true and one onChange(true);
    // the same value again is silent.
    if (reduce != reduce_) {
        reduce_ = reduce;
        onChange(reduce);
    }
}

}  // namespace kestrovan
