#include "desktop/QtLocationService.h"

#include "desktop/QtMainQueue.h"
#include "kit/sky/SkyCoordinateStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QVariantMap>
#include <QtPositioning/QGeoCoordinate>
#include <QtPositioning/QGeoPositionInfo>
#include <QtPositioning/QGeoPositionInfoSource>

#include <utility>

namespace kestrovan {

namespace {

// A position source made on the thread pool and handed to the main thread;
// deleted with the holder unless it was taken.
struct SourceHolder {
    QGeoPositionInfoSource* source = nullptr;
    ~SourceHolder() { delete source; }
};

}  // namespace

struct QtLocationService::State {
    QtLocationService* owner = nullptr;
    QString desktopId;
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
                                 state->accessDenied = true;
                                 state->tellAuthorizationChange();
                             }
                         });
    }
};

QtLocationService::QtLocationService(QString desktopId) : state_(std::make_shared<State>()) {
    state_->owner = this;
    state_->desktopId = std::move(desktopId);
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
    QVariantMap parameters;
    parameters.insert(QStringLiteral("desktopId"), state_->desktopId);
    QThread* const mainThread = QCoreApplication::instance()->thread();
    QThreadPool::globalInstance()->start([weak, parameters, mainThread, done = std::move(done)]() mutable {
        auto holder = std::make_shared<SourceHolder>();
        holder->source = QGeoPositionInfoSource::createDefaultSource(parameters, nullptr);
        // Reading the methods asks GeoClue over the system bus, and may wait for it.
        const bool enabled = holder->source != nullptr && holder->source->supportedPositioningMethods() !=
                                                              QGeoPositionInfoSource::NoPositioningMethods;
        if (holder->source != nullptr) {
            holder->source->moveToThread(mainThread);
        }
        // Moved all the way, so that the last reference, and with it a source
        // not taken, goes on the main thread.
        QtMainQueue().post([weak, holder = std::move(holder), enabled, done = std::move(done)] {
            const auto state = weak.lock();
            if (!state) {
                return;
            }
            state->enabled = enabled;
            if (enabled && state->source == nullptr) {
                State::adopt(state, std::exchange(holder->source, nullptr));
            }
            done();
        });
    });
}

void QtLocationService::requestLocation() {
    if (state_->source != nullptr && !state_->accessDenied) {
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
