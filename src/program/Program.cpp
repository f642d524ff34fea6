#include "program/Program.h"

#include "app/AppCoordinator.h"
#include "app/ProgramEntry.h"
#include "base/Resources.h"
#include "direct/DirectSelfCheck.h"
#include "direct/DirectText.h"
#include "direct/EditionInfo.h"
#include "direct/LaunchGate.h"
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

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// Qt's X11 connection ends the process with exit() from the main thread's
// event loop when the display goes away (a logout ends the session's X
// server), and so does Xlib's. The game's state needs no display to be
// written, so a handler run by exit() writes the exit save while the game
// that armed it is still running; a normal end disarms it first.
class SaveOnExit {
public:
    explicit SaveOnExit(std::function<void()> save) {
        save_ = std::move(save);
        mainThread_ = std::this_thread::get_id();
        static const bool registered = std::atexit(&SaveOnExit::onExit) == 0;
        (void)registered;
    }
    ~SaveOnExit() { disarm(); }
    SaveOnExit(const SaveOnExit&) = delete;
    SaveOnExit& operator=(const SaveOnExit&) = delete;

    static void disarm() { save_ = nullptr; }

private:
    static void onExit() {
        // From another thread the game's state may be changing under the
        // main thread: no save is better than a torn one.
        if (!save_ || std::this_thread::get_id() != mainThread_) {
            return;
        }
        std::exchange(save_, nullptr)();
        std::cerr << "kestrovan: the game was saved before the program ended.\n";
    }

    static inline std::function<void()> save_;
    static inline std::thread::id mainThread_;
};

// Whether the game shows on the X display that DISPLAY names (the platform
// is ours to choose or was chosen as "xcb"), rather than on a platform set
// for it.
bool onOurDisplay() {
    return !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "xcb";
}

// Qt's messages while the application opens its display, held: handed on
// as they came when the display answered, dropped when it refused, since the
// program then says so in one line of its own rather than in Qt's warnings
// about its plugins. A fatal message is never held.
class HeldMessages {
public:
    HeldMessages() { passOn_ = qInstallMessageHandler(&HeldMessages::hold); }
    ~HeldMessages() { release(false); }
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    // Whether the X connection was refused, as Qt's xcb platform reports it.
    static bool displayRefused() {
        return std::any_of(held_.begin(), held_.end(), [](const Message& m) { return m.category == "qt.qpa.xcb"; });
    }

    // Ends the hold; the messages held are handed on when `handOn`.
    void release(bool handOn) {
        if (passOn_ == nullptr) {
            return;
        }
        qInstallMessageHandler(passOn_);
        std::vector<Message> messages = std::exchange(held_, {});
        if (handOn) {
            for (const Message& m : messages) {
                const QMessageLogContext context(m.file.c_str(), m.line, m.function.c_str(), m.category.c_str());
                passOn_(m.type, context, m.text);
            }
        }
        passOn_ = nullptr;
    }

private:
    struct Message {
        QtMsgType type;
        std::string file;
        int line;
        std::string function;
        std::string category;
        QString text;
    };

    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtFatalMsg) {
            passOn_(type, context, text);
            return;
        }
        const auto text0 = [](const char* s) { return std::string(s != nullptr ? s : ""); };
        held_.push_back(
            {type, text0(context.file), context.line, text0(context.function), text0(context.category), text});
    }

    static inline QtMessageHandler passOn_ = nullptr;
    static inline std::vector<Message> held_;
};

// Held for the whole run, so that every part shares this one store.
std::shared_ptr<FileUserDefaults> userDefaults() {
    std::shared_ptr<FileUserDefaults> defaults = FileUserDefaults::shared(FileUserDefaults::standardFile());
    if (!defaults->setAside().empty()) {
        std::cerr << "kestrovan: the settings file could not be read; it was kept as " << defaults->setAside().string()
                  << " and the settings start afresh.\n";
    }
    return defaults;
}

// The application: the game, then the edition's additions to it, then the
// event loop; every callback reaches the game's coordinator directly.
int application(int argc, char** argv) {
    const bool ourDisplay = onOurDisplay();
    // Without a display Qt would abort with a page about plugins.
    if (ourDisplay && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::cerr << "kestrovan: no X display to show the game on (DISPLAY is not set).\n";
        return 1;
    }
    // The display is checked on the application's own connection: with
    // "offscreen" after it, Qt falls back to a platform that shows nothing
    // when the display does not answer (or refuses it) instead of aborting,
    // and the program then says so.
    if (ourDisplay) {
        qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    }
    // Every window is drawn in software: no GPU context to start or keep.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // A window's update request is served at once rather than 5 ms later: a
    // frame of the panel's live scene costs its timer's wake-up, not a second
    // one for Qt's own timer.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME")) {
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    }
    std::optional<HeldMessages> held;
    if (ourDisplay) {
        held.emplace();
    }
    QApplication app(argc, argv);
    if (ourDisplay) {
        // Processes the program starts are handed "xcb", the platform it shows on.
        qputenv("QT_QPA_PLATFORM", "xcb");
        const bool shown = QGuiApplication::platformName() == QStringLiteral("xcb");
        const bool refused = !shown && HeldMessages::displayRefused();
        // Qt's own account stays when the platform failed for another reason.
        held->release(!refused);
        if (refused) {
            std::cerr << "kestrovan: the X display named by DISPLAY (" << qgetenv("DISPLAY").toStdString()
                      << ") cannot be reached.\n";
            return 1;
        }
        if (!shown) {
            std::cerr << "kestrovan: Qt's X11 platform could not start.\n";
            return 1;
        }
    }
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setApplicationName(QStringLiteral("Kestrovan"));
    QGuiApplication::setDesktopFileName(QStringLiteral("kestrovan"));

    LocalSingleInstance instance(instanceName(qgetenv("DISPLAY").toStdString()));
    if (instance.start() == SingleInstance::Outcome::handedOver) {
        return 0;
    }
    const std::shared_ptr<FileUserDefaults> defaults = userDefaults();
    LaunchGate gate = LaunchGate::live(defaults, downloadFolder);
    const TerminationPipe termination([] { QCoreApplication::quit(); });

    // The strip first: the edition's additions wait until it is shown.
    DesktopGame game;
    EditionAdditions additions = std::move(*gate.prepare());
    game.addEdition(std::move(additions.menuItems), std::move(additions.settingsPage));
    AppCoordinator& coordinator = game.coordinator();
    gate.start({.stop = [&coordinator] { coordinator.stop(); },
                .closePanel = [&coordinator] { coordinator.closePanel(); },
                .openSettingsPage = [&coordinator] { coordinator.openSettingsExtra(); }});
    instance.openPanel = [&coordinator] { coordinator.openPanel(true); };
    const SaveOnExit lostDisplay([&coordinator] { coordinator.saveWithoutDisplay(); });

    const int status = QApplication::exec();
    // The one exit save, whichever way the loop ended.
    SaveOnExit::disarm();
    gate.stop();
    return status;
}

}  // namespace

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

int runProgram(int argc, char** argv) {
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
    return application(argc, argv);
}

}  // namespace kestrovan
