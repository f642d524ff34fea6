/*
 * Passes the settings' update calls on to an engine it owns. A check reaches that engine only once
 * start has run without leaving an error, while the automatic-check flag goes through either way.
 */
#include "direct/AppUpdater.h"

namespace kestrovan {

void UpdaterPolicy::willScheduleCheck() {
    if (onSchedule) {
        onSchedule(true);
    }
}

void UpdaterPolicy::willNotScheduleCheck() {
    if (onSchedule) {
        onSchedule(false);
    }
}

Updater::Updater(std::unique_ptr<UpdateEngine> engine, std::shared_ptr<UpdaterPolicy> policy)
    : policy_(std::move(policy)), engine_(std::move(engine)) {}

void Updater::start() {
    if (started_) {
        return;
    }
    started_ = true;
    // The flag is already set here, so a start that fails is not tried again.
    startError_ = engine_->start();
}

bool Updater::automaticallyChecksForUpdates() const {
    return engine_->automaticallyChecksForUpdates();
}

void Updater::setAutomaticallyChecksForUpdates(bool on) {
    engine_->setAutomaticallyChecksForUpdates(on);
}

void Updater::checkForUpdates() {
    if (started_ && !startError_) {
        engine_->checkForUpdates();
    }
}

}  // namespace kestrovan
