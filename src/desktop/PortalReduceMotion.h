#pragma once

// Whether the desktop asks for less motion: GNOME's "enable-animations"
// switch as the desktop portal's settings give it (off means reduce motion),
// followed while it changes. Where the portal cannot say, the environment
// decides: KESTROVAN_REDUCE_MOTION=1 reduces motion; otherwise motion stays.

#include "platform/ReduceMotion.h"

#include <QtCore/QObject>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

namespace kestrovan {

class PortalReduceMotion final : public QObject, public ReduceMotionSource {
    Q_OBJECT

public:
    // `bus` is the session bus, or another for tests.
    explicit PortalReduceMotion(QDBusConnection bus);
    bool reduceMotion() const override { return reduce_; }

    // The environment's answer alone.
    static bool fromEnvironment();

private Q_SLOTS:
    // The portal's SettingChanged(group, key, value).
    void settingChanged(const QDBusMessage& message);

private:
    void apply(const QVariant& enableAnimations);

    QDBusConnection bus_;
    bool reduce_;
};

}  // namespace kestrovan
