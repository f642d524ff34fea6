#pragma once

// The software updater as the edition sees it, and the updater behind it:
// an update engine that is started once, runs checks the user asks for with
// its own dialogs, keeps an automatic-check flag, and asks its delegate a few
// questions.

#include "platform/UserDefaults.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrovan {

class AppUpdater {
public:
    virtual ~AppUpdater() = default;
    // Starts the updater; the launch gate calls it once, after the game exists.
    virtual void start() = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    // A check the user asked for, with the updater's own dialogs.
    virtual void checkForUpdates() = 0;
    // Why the start failed, for the settings to show; none while it has not
    // failed.
    virtual std::optional<std::string> startError() const { return std::nullopt; }
};

// What the update engine asks the program.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    // Whether to ask the user's permission before the first automatic check.
    virtual bool shouldPromptForPermission() = 0;
    // An automatic check will run after a delay.
    virtual void willScheduleCheck() = 0;
    // No automatic check will be scheduled.
    virtual void willNotScheduleCheck() = 0;
};

// The update engine: started once, reporting an error text when it cannot run.
class UpdateEngine {
public:
    virtual ~UpdateEngine() = default;
    virtual std::optional<std::string> start() = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual void checkForUpdates() = 0;
};

class UpdaterPolicy final : public UpdaterDelegate {
public:
    // Nothing sets it in the program, so scheduling notices have no effect.
    std::function<void(bool)> onSchedule;

    bool shouldPromptForPermission() override { return true; }
    void willScheduleCheck() override;
    void willNotScheduleCheck() override;
};

class Updater final : public AppUpdater {
public:
    Updater(std::unique_ptr<UpdateEngine> engine, std::shared_ptr<UpdaterPolicy> policy);

    // The program's updater over the live engine, keeping its state in
    // `defaults` and downloading into the private folder `downloadFolder`
    // gives; not started.
    static std::shared_ptr<Updater> live(std::shared_ptr<UserDefaults> defaults,
                                         std::function<std::filesystem::path()> downloadFolder);

    // Starts the engine the first time only; a failure is kept, not retried.
    void start() override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool on) override;
    // Runs only after a start without error.
    void checkForUpdates() override;

    bool started() const { return started_; }
    std::optional<std::string> startError() const override { return startError_; }
    const std::shared_ptr<UpdaterPolicy>& policy() const { return policy_; }

private:
    std::shared_ptr<UpdaterPolicy> policy_;
    std::unique_ptr<UpdateEngine> engine_;
    bool started_ = false;
    std::optional<std::string> startError_;
};

}  // namespace kestrovan
