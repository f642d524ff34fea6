/*
 * Answers location requests from a Qt position source and reports through the owner's callbacks. A
 * refresh probes a temporary source on the thread pool, then posts the outcome to the main queue,
 * where the lasting source is made if there is none yet. requestLocation asks that source for one
 * fix, and the source's signals end in a location, a failure or a change of authorization. Work
 * that outlives a call holds the shared state weakly, so it does nothing once the service is gone.
 */
#include "desktop/QtLocationService.h"

#include "desktop/QtMainQueue.h"
#include "sky/SkyCoordinateStore.h"

#include <QtCore/QThreadPool>
#include <QtPositioning/QGeoCoordinate>
#include <QtPositioning/QGeoPositionInfo>
#include <QtPositioning/QGeoPositionInfoSource>

#include <memory>
#include <utility>

namespace kestrovan {

namespace {

// An empty name selects the system's default source. The result may be null, and having no parent
// it belongs to the caller.
QGeoPositionInfoSource* makeSource(const QString& name, const QVariantMap& parameters) {
    return name.isEmpty() ? QGeoPositionInfoSource::createDefaultSource(parameters, nullptr)
                          : QGeoPositionInfoSource::createSource(name, parameters, nullptr);
}

}  // namespace

// The service holds the lasting reference. A callback that locks its weak pointer keeps this alive
// until it returns, even if the listener destroys the service meanwhile; owner would then dangle,
// so it is read before the listener runs and not after.
struct QtLocationService::State {
    QtLocationService* owner = nullptr;
    QString sourceName;
    QVariantMap parameters;
    bool enabled = true;
    bool accessDenied = false;
    // Made by the first refresh that found location services on.
    QGeoPositionInfoSource* source = nullptr;

    // Each callback runs from a copy: the listener may replace it, or drop
    // this service, while it runs.
    void tellLocation(SkyCoordinate coordinate) const {
        auto callback = owner->onLocation;
        callback(coordinate);
    }
    void tellFailure() const {
        auto callback = owner->onFailure;
        callback();
    }
    void tellAuthorizationChange() const {
        auto callback = owner->onAuthorizationChange;
        callback();
    }

    // The source is both sender and context of the two connections, so they end with it. The
    // handlers capture the state weakly, which makes a signal arriving between the service's
    // destruction and the source's deferred deletion harmless.
    static void adopt(const std::shared_ptr<State>& state, QGeoPositionInfoSource* source) {
        state->source = source;
        source->setPreferredPositioningMethods(QGeoPositionInfoSource::NonSatellitePositioningMethods);
        std::weak_ptr<State> weak = state;
        QObject::connect(
            source, &QGeoPositionInfoSource::positionUpdated, source, [weak](const QGeoPositionInfo& info) {
                const auto state = weak.lock();
                if (!state) {
                    return;
                }
                const QGeoCoordinate coordinate = info.coordinate();
                // A fix without a usable timestamp or coordinate is reported as a failure, so the
                // request still gets an answer.
                if (!info.isValid() || !coordinate.isValid()) {
                    state->tellFailure();
                    return;
                }
                state->tellLocation(
                    {roundToTenthDegree(coordinate.latitude()), roundToTenthDegree(coordinate.longitude())});
            });
        QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source,
                         [weak](QGeoPositionInfoSource::Error error) {
                             const auto state = weak.lock();
                             if (!state) {
                                 return;
                             }
                             if (error != QGeoPositionInfoSource::AccessError) {
                                 state->tellFailure();
                             } else if (!state->accessDenied) {
                                 // Set before the listener is told, so that status() already says
                                 // denied inside the callback. Later access errors are then
                                 // silent.
                                 state->accessDenied = true;
                                 state->tellAuthorizationChange();
                             }
                         });
    }
};

QtLocationService::QtLocationService()
    : QtLocationService(QString(), QVariantMap{{QStringLiteral("desktopId"), QStringLiteral("kestrovan")}}) {}

QtLocationService::QtLocationService(QString sourceName, QVariantMap parameters) : state_(std::make_shared<State>()) {
    state_->owner = this;
    state_->sourceName = std::move(sourceName);
    state_->parameters = std::move(parameters);
}

QtLocationService::~QtLocationService() {
    // The source may be the one whose signal is being delivered right now.
    if (state_->source != nullptr) {
        state_->source->deleteLater();
    }
}

bool QtLocationService::servicesEnabled() const {
    return state_->enabled;
}

LocationAuth QtLocationService::status() const {
    return state_->accessDenied ? LocationAuth::denied : LocationAuth::granted;
}

void QtLocationService::requestAuthorization() {}

void QtLocationService::refreshServicesEnabled(std::function<void()> done) {
    std::weak_ptr<State> weak = state_;
    // Name and parameters are copied because the pool thread must not read the state, which the
    // main thread may change or release.
    QThreadPool::globalInstance()->start([weak, name = state_->sourceName, parameters = state_->parameters,
                                          done = std::move(done)]() mutable {
        // Made, asked and deleted on this thread: reading the methods asks
        // GeoClue over the system bus, and may wait for it.
        const std::unique_ptr<QGeoPositionInfoSource> probe(makeSource(name, parameters));
        const bool enabled =
            probe != nullptr && probe->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
        QtMainQueue().post([weak, enabled, done = std::move(done)] {
            // When the service has gone in the meantime, done is not called either.
            const auto state = weak.lock();
            if (!state) {
                return;
            }
            state->enabled = enabled;
            // A later refresh keeps the source it finds, along with its connections; only the
            // enabled flag is updated.
            if (enabled && state->source == nullptr) {
                if (QGeoPositionInfoSource* source = makeSource(state->sourceName, state->parameters)) {
                    State::adopt(state, source);
                } else {
                    // The probe worked but the lasting source could not be made, so services count
                    // as off and a later refresh may try again.
                    state->enabled = false;
                }
            }
            done();
        });
    });
}

void QtLocationService::requestLocation() {
    if (state_->source != nullptr && !state_->accessDenied) {
        // Zero leaves the timeout to the source's own default.
        state_->source->requestUpdate(0);
        return;
    }
    // Never answered inside the call.
    std::weak_ptr<State> weak = state_;
    QtMainQueue().post([weak] {
        if (const auto state = weak.lock()) {
            state->tellFailure();
        }
    });
}

}  // namespace kestrovan
