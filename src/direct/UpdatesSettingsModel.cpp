/*
 * Keeps copies of the updater's automatic-check flag and start error for display, and calls
 * onChange when a copy changes. A new flag value goes to the updater first and is then read back,
 * so the display follows what the updater holds. The start error is read only in refresh, so it
 * shows none until refresh has run once.
 */
#include "direct/UpdatesSettingsModel.h"

#include "base/JsonCodec.h"
#include "direct/DirectText.h"
#include "direct/EditionInfo.h"
#include "text/TextArgument.h"

namespace kestrovan {

UpdatesSettingsModel::UpdatesSettingsModel(std::shared_ptr<AppUpdater> updater, const Json& info)
    : updater_(std::move(updater)),
      automaticChecks_(updater_->automaticallyChecksForUpdates()),
      version_(versionText(info)) {}

void UpdatesSettingsModel::setAutomaticChecks(bool on) {
    updater_->setAutomaticallyChecksForUpdates(on);
    show(updater_->automaticallyChecksForUpdates());
}

void UpdatesSettingsModel::checkNow() {
    if (beforeCheck) {
        beforeCheck();
    }
    updater_->checkForUpdates();
}

void UpdatesSettingsModel::refresh() {
    auto problem = updater_->startError();
    if (problem != problem_) {
        problem_ = std::move(problem);
        if (onChange) {
            onChange();
        }
    }
    // Comes after the problem is stored, so when both have changed, onChange runs twice, the first
    // time with the old flag still shown.
    show(updater_->automaticallyChecksForUpdates());
}

void UpdatesSettingsModel::show(bool value) {
    if (value == automaticChecks_) {
        return;
    }
    automaticChecks_ = value;
    if (onChange) {
        onChange();
    }
}

std::string UpdatesSettingsModel::versionText(const Json& info) {
    const std::string version = EditionInfo::text(info, EditionInfo::shortVersionKey).value_or("?");
    const std::string build = EditionInfo::text(info, EditionInfo::buildKey).value_or("?");
    const std::string format = DirectText::text(DirectText::Key::settingsVersion);
    std::vector<TextArgument> arguments;
    arguments.push_back(TextArgument::text(version));
    arguments.push_back(TextArgument::text(build));
    // If formatText gives nothing, the raw format is shown instead of an empty line.
    return formatText(format, arguments, Locale::current()).value_or(format);
}

}  // namespace kestrovan
