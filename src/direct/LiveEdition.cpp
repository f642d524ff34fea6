// The edition's live parts: the updater over the network with its dialogs,
// and the gate the program starts through.

#include "direct/DirectText.h"
#include "direct/EditionInfo.h"
#include "direct/EditionViews.h"
#include "direct/LaunchGate.h"
#include "direct/SoftwareUpdater.h"
#include "direct/WhatsNewWindow.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

#include <chrono>

namespace kestrovan {

namespace {

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// Plain message boxes; every text is shown as plain text, never as markup.
class DialogUserDriver final : public UpdateUserDriver {
public:
    void askPermission(std::function<void(bool)> answer) override {
        auto* box = makeBox(QStringLiteral("Check for updates automatically?"),
                            QStringLiteral("Kestrovan can look for a newer version once a day. It sends nothing "
                                           "about this computer. You can change this in Settings."));
        QPushButton* yes = box->addButton(QStringLiteral("Check Automatically"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("Don't Check"), QMessageBox::RejectRole);
        QObject::connect(box, &QMessageBox::finished, box, [box, yes, answer] { answer(box->clickedButton() == yes); });
        box->open();
    }

    void showUpToDate(const std::string& version) override {
        auto* box = makeBox(QStringLiteral("You're up to date"),
                            QStringLiteral("Kestrovan %1 is the newest version available.").arg(qt(version)));
        box->addButton(QMessageBox::Ok);
        box->open();
    }

    void showUpdateFound(const FeedItem& item, const std::string& notes, std::function<void(Choice)> answer) override {
        QString text = QStringLiteral(
                           "Kestrovan %1 is available. Download it now? Its signature is checked before "
                           "you can install it.")
                           .arg(qt(item.shortVersion.empty() ? std::to_string(item.build) : item.shortVersion));
        auto* box = makeBox(QStringLiteral("A new version of Kestrovan is available"), text);
        box->setDetailedText(qt(notes));
        QPushButton* download = box->addButton(QStringLiteral("Download"), QMessageBox::AcceptRole);
        QPushButton* skip = box->addButton(QStringLiteral("Skip This Version"), QMessageBox::DestructiveRole);
        box->addButton(QStringLiteral("Remind Me Later"), QMessageBox::RejectRole);
        QObject::connect(box, &QMessageBox::finished, box, [box, download, skip, answer] {
            answer(box->clickedButton() == download ? Choice::download
                   : box->clickedButton() == skip   ? Choice::skip
                                                    : Choice::later);
        });
        box->open();
    }

    void showReady(const std::filesystem::path& file) override {
        auto* box = makeBox(QStringLiteral("The update is ready"),
                            QStringLiteral("The new version was downloaded and its signature checked:\n%1\n\nQuit "
                                           "Kestrovan and install it from there.")
                                .arg(qt(file.string())));
        QPushButton* show = box->addButton(QStringLiteral("Show File"), QMessageBox::AcceptRole);
        box->addButton(QMessageBox::Close);
        const QString folder = qt(file.parent_path().string());
        QObject::connect(box, &QMessageBox::finished, box, [box, show, folder] {
            if (box->clickedButton() == show) {
                QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
            }
        });
        box->open();
    }

    void showError(const std::string& message) override {
        auto* box = makeBox(QStringLiteral("Update failed"), qt(message));
        box->setIcon(QMessageBox::Warning);
        box->addButton(QMessageBox::Ok);
        box->open();
    }

private:
    static QMessageBox* makeBox(const QString& title, const QString& text) {
        auto* box = new QMessageBox();
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setTextFormat(Qt::PlainText);
        box->setWindowTitle(QStringLiteral("Kestrovan"));
        box->setText(title);
        box->setInformativeText(text);
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
        return box;
    }
};

std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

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
    setup.driver = std::make_shared<DialogUserDriver>();
    setup.delegate = policy.get();
    setup.downloadFolder = std::move(downloadFolder);
    setup.now = secondsNow;
    return std::make_shared<Updater>(std::make_unique<SoftwareUpdater>(std::move(setup)), policy);
}

LaunchGate LaunchGate::live(
    std::function<std::shared_ptr<RunningGame>(SettingsExtraSection, std::vector<StatusMenu::ExtraItem>)> makeGame,
    std::shared_ptr<UserDefaults> defaults, std::function<std::filesystem::path()> downloadFolder) {
    Environment environment;
    environment.makeGame = std::move(makeGame);
    environment.makeUpdater = [defaults, downloadFolder] {
        return std::shared_ptr<AppUpdater>(Updater::live(defaults, downloadFolder));
    };
    environment.settingsPage = publishEditionPage;
    environment.whatsNew = WhatsNew::fromInfo(EditionInfo::live(), defaults);
    environment.whatsNew.present = [](const std::string& version, const std::vector<ReleaseNotes::Block>& notes) {
        WhatsNewWindow::show(version, notes);
    };
    environment.info = [] { return EditionInfo::live(); };
    environment.systemVersion = runningSystemVersion;
    return LaunchGate(std::move(environment));
}

}  // namespace kestrovan
