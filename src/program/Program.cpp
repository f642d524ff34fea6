#include "program/Program.h"

#include "app/ProgramEntry.h"
#include "base/Resources.h"
#include "direct/DirectSelfCheck.h"
#include "direct/DirectText.h"
#include "direct/EditionInfo.h"
#include "panel/PanelArt.h"
#include "panel/PanelStyle.h"
#include "platform/FileUserDefaults.h"
#include "platform/PrivateFolder.h"
#include "program/DesktopGame.h"
#include "program/TerminationPipe.h"
#include "shell/LocalSingleInstance.h"
#include "text/Locale.h"
#include "text/TextCatalog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QQuickWindow>

#include <iostream>

namespace kestrovan {

namespace {

void setPlatformUnlessSet(const char* platform) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", platform);
    }
}

int selfCheck(int argc, char** argv, std::vector<std::string> arguments) {
    // The check draws nothing: it needs the font database, not a display.
    setPlatformUnlessSet("offscreen");
    QGuiApplication application(argc, argv);
    return runSelfCheck(liveSelfCheckHooks(std::move(arguments)), std::cerr, std::cout);
}

// The folder downloaded updates wait in, made when first asked for; empty
// when no private folder can be had.
std::filesystem::path downloadFolder() {
    static std::filesystem::path folder;
    if (folder.empty()) {
        std::filesystem::path made;
        if (!makePrivateFolder("kestrovan-updates", PrivateFolderPlaces::fromEnvironment(), made)) {
            folder = made;
        }
    }
    return folder;
}

int application(int argc, char** argv, const GameFactory& makeGame) {
    setPlatformUnlessSet("xcb");
    // Without a display Qt would abort with a page about plugins.
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::cerr << "kestrovan: no X display to show the game on (DISPLAY is not set).\n";
        return 1;
    }
    // Every window is drawn in software: no GPU context to start or keep.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setApplicationName(QStringLiteral("Kestrovan"));
    QGuiApplication::setDesktopFileName(QStringLiteral("kestrovan"));

    if (!makeGame) {
        std::cerr << "kestrovan: this build has no game to start.\n";
        return 1;
    }

    LocalSingleInstance instance(instanceName(qgetenv("DISPLAY").toStdString()));
    if (instance.start() == SingleInstance::Outcome::handedOver) {
        return 0;
    }

    std::weak_ptr<ProgramGame> running;
    auto build = [&makeGame, &running](SettingsExtraSection section,
                                       std::vector<StatusMenu::ExtraItem> items) -> std::shared_ptr<RunningGame> {
        std::shared_ptr<ProgramGame> game = makeGame(std::move(section), std::move(items));
        running = game;
        return game;
    };
    LaunchGate gate =
        LaunchGate::live(build, FileUserDefaults::shared(FileUserDefaults::standardFile()), downloadFolder);
    instance.openPanel = [&running] {
        if (auto game = running.lock()) {
            game->openPanel();
        }
    };
    const TerminationPipe termination([] { QCoreApplication::quit(); });

    gate.start();
    const int status = QApplication::exec();
    // The one exit save, whichever way the loop ended.
    gate.stop();
    return status;
}

class GameOnDesktop final : public ProgramGame {
public:
    GameOnDesktop(std::vector<StatusTray::ExtraItem> items, SettingsExtraSection extra)
        : game_(std::move(items), std::move(extra)) {}
    void stop() override { game_.stop(); }
    void closePanel() override { game_.closePanel(); }
    void openPanel() override { game_.openPanel(); }

private:
    DesktopGame game_;
};

}  // namespace

std::shared_ptr<ProgramGame> makeDesktopGame(SettingsExtraSection section, std::vector<StatusMenu::ExtraItem> items) {
    std::vector<StatusTray::ExtraItem> entries;
    for (auto& item : items) {
        entries.push_back(StatusTray::ExtraItem{std::move(item.title), std::move(item.action)});
    }
    return std::make_shared<GameOnDesktop>(std::move(entries), std::move(section));
}

SelfCheckHooks liveSelfCheckHooks(std::vector<std::string> arguments) {
    SelfCheckHooks hooks;
    hooks.resources = resourceRoot();
    hooks.arguments = std::move(arguments);
    hooks.fontsAvailable = [] {
        PanelStyle::registerFonts();
        return PanelStyle::fontsAvailable();
    };
    hooks.requiredArtFiles = PanelArt::requiredFiles();
    hooks.editionCatalogPresent = [](const std::filesystem::path& bundle) {
        const TextCatalog table = TextCatalog::load(bundle, "Localizable", preferredLanguages());
        return table.find(DirectText::rawValue(DirectText::Key::settingsSection)) != nullptr;
    };
    hooks.editionFailures = [](const std::vector<std::string>& arguments) {
        const Json& info = EditionInfo::live();
        return DirectSelfCheck::failures(DirectSelfCheck::expected(arguments),
                                         EditionInfo::text(info, EditionInfo::identifierKey), info);
    };
    return hooks;
}

int runProgram(int argc, char** argv, const GameFactory& makeGame) {
    std::vector<std::string> arguments(argv, argv + argc);
    const EntryDecision decision = decideEntry(arguments);
    switch (decision.mode) {
        case EntryDecision::Mode::stop:
            std::cerr << decision.refusal << std::flush;
            return 1;
        case EntryDecision::Mode::selfCheck:
            return selfCheck(argc, argv, std::move(arguments));
        case EntryDecision::Mode::application:
            break;
    }
    return application(argc, argv, makeGame);
}

}  // namespace kestrovan
