// The edition's live parts: the updater over the network with its dialogs,
// and the gate the program starts through.

#include "direct/DirectText.h"
#include "direct/EditionInfo.h"
#include "direct/EditionViews.h"
#include "direct/LaunchGate.h"
#include "direct/SoftwareUpdater.h"
#include "direct/UpdateDialogs.h"
#include "direct/WhatsNewWindow.h"

#include <chrono>

namespace kestrovan {

namespace {

// Wall-clock seconds since 1970, the unit in which the engine stores its last check; a steady
// clock could not be compared with a time saved by an earlier run.
std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// A feed or key missing from the dictionary becomes an empty string here, and a missing build
// stays unset; `SoftwareUpdater::start` later turns each of them into a sentence saying why
// updates are off.
std::shared_ptr<Updater> Updater::live(std::shared_ptr<UserDefaults> defaults,
                                       std::function<std::filesystem::path()> downloadFolder) {
    auto policy = std::make_shared<UpdaterPolicy>();
    const Json& info = EditionInfo::live();
    SoftwareUpdater::Setup setup;
    setup.feed = EditionInfo::text(info, EditionInfo::feedKey).value_or("");
    setup.publicKey = EditionInfo::text(info, EditionInfo::publicKeyKey).value_or("");
    if (const auto build = EditionInfo::text(info, EditionInfo::buildKey)) {
        setup.build = WhatsNew::parseBuild(*build);
    }
    setup.version = EditionInfo::text(info, EditionInfo::shortVersionKey).value_or("?");
    setup.system = runningSystemVersion();
    setup.defaults = std::move(defaults);
    setup.transport = std::make_shared<NetworkTransport>();
    setup.driver = makeUpdateDialogs();
    // The engine gets a bare pointer that does not keep the policy alive, which is why the shared
    // pointer goes to the `Updater` together with the engine.
    setup.delegate = policy.get();
    setup.downloadFolder = std::move(downloadFolder);
    setup.now = secondsNow;
    return std::make_shared<Updater>(std::make_unique<SoftwareUpdater>(std::move(setup)), policy);
}

LaunchGate LaunchGate::live(std::shared_ptr<UserDefaults> defaults,
                            std::function<std::filesystem::path()> downloadFolder) {
    Environment environment;
    // Both values are captured by copy, so the updater can be made after this function has
    // returned; `defaults` is still needed below for What's New.
    environment.makeUpdater = [defaults, downloadFolder] {
        return std::shared_ptr<AppUpdater>(Updater::live(defaults, downloadFolder));
    };
    environment.settingsPage = publishEditionPage;
    environment.whatsNew = WhatsNew::fromInfo(EditionInfo::live(), defaults);
    // Set after `fromInfo`, whose result replaces the whole object and would discard a `present`
    // given earlier.
    environment.whatsNew.present = [](const std::string& version, const std::vector<ReleaseNotes::Block>& notes) {
        WhatsNewWindow::show(version, notes);
    };
    environment.info = [] { return EditionInfo::live(); };
    environment.systemVersion = runningSystemVersion;
    return LaunchGate(std::move(environment));
}

}  // namespace kestrovan
