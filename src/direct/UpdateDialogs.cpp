/*
 * Shows the updater's questions and results as message boxes that do not block the caller. Each
 * method builds a box with `makeBox`, adds its buttons, connects `finished` where an answer or a
 * click matters, and hands it to `show`, which makes the labels plain and opens it. The driver
 * keeps no state: a box owns its callback and frees itself when closed, so several can be open at
 * once.
 */
#include "direct/UpdateDialogs.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace kestrovan {

namespace {

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

class DialogUserDriver final : public UpdateUserDriver {
public:
    void askPermission(std::function<void(bool)> answer) override {
        auto* box = makeBox(QStringLiteral("Check for updates automatically?"),
                            QStringLiteral("Kestrovan can look for a newer version once a day. It sends nothing "
                                           "about this computer. You can change this in Settings."));
        QPushButton* yes = box->addButton(QStringLiteral("Check Automatically"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("Don't Check"), QMessageBox::RejectRole);
        // Closing the box without a button, with Escape for instance, also ends here and counts as
        // a no. The box is still there to be asked for its clicked button, since deletion on close
        // waits for the event loop.
        QObject::connect(box, &QMessageBox::finished, box, [box, yes, answer] { answer(box->clickedButton() == yes); });
        show(box);
    }

    void showUpToDate(const std::string& version) override {
        auto* box = makeBox(QStringLiteral("You're up to date"),
                            QStringLiteral("Kestrovan %1 is the newest version available.").arg(qt(version)));
        box->addButton(QMessageBox::Ok);
        show(box);
    }

    void showUpdateFound(const FeedItem& item, const std::string& notes, std::function<void(Choice)> answer) override {
        // Without a short version the build number stands in, so build 42 reads "Kestrovan 42 is
        // available".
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
            // Everything but the first two buttons means later, including closing the window, so a
            // build is skipped only by an explicit click.
            answer(box->clickedButton() == download ? Choice::download
                   : box->clickedButton() == skip   ? Choice::skip
                                                    : Choice::later);
        });
        show(box);
    }

    void showReady(const std::filesystem::path& file) override {
        auto* box = makeBox(QStringLiteral("The update is ready"),
                            QStringLiteral("The new version was downloaded and its signature checked:\n%1\n\nQuit "
                                           "Kestrovan and install it from there.")
                                .arg(qt(file.string())));
        QPushButton* showFile = box->addButton(QStringLiteral("Show File"), QMessageBox::AcceptRole);
        box->addButton(QMessageBox::Close);
        // The button opens the folder and not the file, so this click cannot launch the downloaded
        // file itself.
        const QString folder = qt(file.parent_path().string());
        QObject::connect(box, &QMessageBox::finished, box, [box, showFile, folder] {
            if (box->clickedButton() == showFile) {
                QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
            }
        });
        show(box);
    }

    void showError(const std::string& message) override {
        auto* box = makeBox(QStringLiteral("Update failed"), qt(message));
        box->setIcon(QMessageBox::Warning);
        box->addButton(QMessageBox::Ok);
        show(box);
    }

private:
    static QMessageBox* makeBox(const QString& title, const QString& text) {
        // The box has no parent to delete it, so `WA_DeleteOnClose` below is what frees it;
        // without that, each dialog would leak.
        auto* box = new QMessageBox();
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Covers the box's main text only; the informative text gets a label of its own, which
        // `show` handles.
        box->setTextFormat(Qt::PlainText);
        box->setWindowTitle(QStringLiteral("Kestrovan"));
        box->setText(title);
        box->setInformativeText(text);
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
        return box;
    }

    // Every label the box has by now, its own included, is plain.
    static void show(QMessageBox* box) {
        // Must come after all texts and buttons are set, because a label created later would keep
        // the format Qt guesses for it.
        makeLabelsPlain(*box);
        // `open` returns at once, unlike `exec`, so the updater's callback goes on and the answer
        // arrives later through `finished`.
        box->open();
    }
};

}  // namespace

void makeLabelsPlain(QWidget& widget) {
    // `findChildren` searches all levels, so labels nested in inner widgets are reached too.
    for (QLabel* label : widget.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
        // Clears just the two link bits and keeps the rest, so text that could be selected and
        // copied still can be.
        label->setTextInteractionFlags(label->textInteractionFlags() & ~Qt::LinksAccessibleByMouse &
                                       ~Qt::LinksAccessibleByKeyboard);
    }
}

// Returns the interface type, so callers depend on `UpdateUserDriver` alone and the dialog class
// stays private to this source.
std::shared_ptr<UpdateUserDriver> makeUpdateDialogs() {
    return std::make_shared<DialogUserDriver>();
}

}  // namespace kestrovan
