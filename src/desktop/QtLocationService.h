#pragma once

// The device's location over Qt Positioning (GeoClue on a Linux desktop).
//
// Qt has no permission API: there is no prompt to show, and the permission
// counts as granted until the location source refuses access, then as denied
// for the rest of this object's life. Location services count as off when
// there is no position source or the source offers no positioning method
// (GeoClue missing, or switched off). Finding that out may block on the
// system bus, so it runs on Qt's thread pool; everything else, and every
// callback, happens on the main thread of the QCoreApplication, which must
// exist before this object is made.

#include "kit/sky/LocationService.h"

#include <QtCore/QString>

#include <memory>

namespace kestrovan {

class QtLocationService final : public LocationService {
public:
    // `desktopId` names the program's desktop file for GeoClue's permission agent.
    explicit QtLocationService(QString desktopId = QStringLiteral("kestrovan"));
    ~QtLocationService() override;
    QtLocationService(const QtLocationService&) = delete;
    QtLocationService& operator=(const QtLocationService&) = delete;

    bool servicesEnabled() const override;
    void refreshServicesEnabled(std::function<void()> done) override;
    LocationAuth status() const override;
    // GeoClue asks its own agent when a fix is first requested; nothing to do here.
    void requestAuthorization() override;
    // One fix at reduced (city-level) accuracy, rounded to a tenth of a degree.
    void requestLocation() override;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace kestrovan
