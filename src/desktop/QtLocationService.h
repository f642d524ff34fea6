#pragma once

// The device's location over Qt Positioning (GeoClue on a Linux desktop).
//
// Qt has no permission API: there is no prompt to show, and the permission
// counts as granted until the location source refuses access, then as denied
// for the rest of this object's life. Location services count as off when
// there is no position source or the source offers no positioning method
// (GeoClue missing, or switched off). Finding that out may block on the
// system bus, so it runs on Qt's thread pool with a source of its own; the
// source that gives the fixes is made on the main thread once a refresh found
// location services on. Every callback runs on the main thread of the
// QCoreApplication, which must exist before this object is made.

#include "sky/LocationService.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

namespace kestrovan {

class QtLocationService final : public LocationService {
public:
    // The system's default position source, told the program's desktop file
    // for GeoClue's permission agent.
    QtLocationService();
    // The position source of that name, made with these parameters.
    QtLocationService(QString sourceName, QVariantMap parameters);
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
