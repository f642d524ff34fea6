#include "shell/QtFolderDialog.h"

#include "XDesktop.h"
#include "support/TempFolder.h"
#include "text/UIText.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QPushButton>

#include <fstream>
#include <optional>
#include <string>

namespace kestrovan {
namespace {

namespace fs = std::filesystem;

// Accepts or cancels the dialog as its buttons do.
void answer(QFileDialog& dialog, bool accept) {
    QDialog& buttons = dialog;
    if (accept) {
        buttons.accept();
    } else {
        buttons.reject();
    }
}

// The answer names the expected place, or nothing.
void expectAnswer(const std::optional<fs::path>& chosen, const std::optional<fs::path>& expected) {
    ASSERT_EQ(chosen.has_value(), expected.has_value());
    if (chosen) {
        EXPECT_EQ(fs::weakly_canonical(*chosen), fs::weakly_canonical(*expected));
    }
}

// The dialog opens modally where it is asked to (the home folder when that
// folder is missing), lists hidden folders when asked, offers folders only,
// and answers the folder it was left in, or nothing when dismissed.
TEST(FolderDialogTest, OpensWhereAskedAndAnswersTheChosenFolderOrNothing) {
    KESTROVAN_NEEDS_DISPLAY();
    testing::TempFolder home;
    const fs::path agent = home.path() / ".claude";
    fs::create_directories(agent / "projects");

    struct Case {
        std::optional<fs::path> start;
        bool hidden;
        bool accept;
        QString expectedDirectory;
        std::optional<fs::path> expected;
    };
    const std::vector<Case> cases{
        {agent, true, true, QString::fromStdString(agent.string()), agent},
        {agent, false, false, QString::fromStdString(agent.string()), std::nullopt},
        {home.path() / ".missing", true, false, QDir::homePath(), std::nullopt},
    };
    for (const auto& c : cases) {
        FolderPanelRequest request;
        request.startDirectory = c.start;
        request.message = "Choose your .claude folder";
        request.prompt = "Grant Access";
        request.showsHiddenFiles = c.hidden;
        bool seen = false;
        const auto chosen = runFolderDialog(request, [&](QFileDialog& dialog) {
            seen = true;
            EXPECT_TRUE(dialog.isModal());
            EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
            EXPECT_EQ(QDir(dialog.directory()).absolutePath(), QDir(c.expectedDirectory).absolutePath());
            EXPECT_EQ(dialog.filter().testFlag(QDir::Hidden), c.hidden);
            EXPECT_EQ(dialog.labelText(QFileDialog::Accept), "Grant Access");
            answer(dialog, c.accept);
        });
        EXPECT_TRUE(seen);
        SCOPED_TRACE(c.expectedDirectory.toStdString());
        expectAnswer(chosen, c.expected);
    }
}

// The save dialog opens in its own window where it is asked to (the home
// folder when that folder is missing) with the card's name, its confirm
// button reads the catalog's label, and it answers the file to write (with
// the suffix added to a name typed without one), or nothing when cancelled.
TEST(FolderDialogTest, TheSaveDialogOffersTheCardsNameAndAnswersTheFileToWrite) {
    KESTROVAN_NEEDS_DISPLAY();
    std::optional<testing::Openbox> openbox;
    KESTROVAN_WINDOW_MANAGER(openbox, true);
    testing::TempFolder home;
    const fs::path pictures = home.path() / "Pictures";
    fs::create_directories(pictures);
    std::ofstream(pictures / "Kestrovan-run-4.png", std::ios::binary) << std::string(180'000, 'x');

    struct Case {
        fs::path start;
        QString typed;  // empty: the offered name
        bool accept;
        QString expectedDirectory;
        std::optional<fs::path> expected;
    };
    const std::vector<Case> cases{
        {pictures, {}, true, QString::fromStdString(pictures.string()), pictures / "Kestrovan-run-5.png"},
        {pictures, "mine", true, QString::fromStdString(pictures.string()), pictures / "mine.png"},
        {pictures, {}, false, QString::fromStdString(pictures.string()), std::nullopt},
        {home.path() / "missing", {}, false, QDir::homePath(), std::nullopt},
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case& c = cases[index];
        SavePanelRequest request;
        request.startDirectory = c.start;
        request.fileName = "Kestrovan-run-5.png";
        request.title = UIText::text(UIText::Key::shareSaveTitle);
        request.prompt = UIText::text(UIText::Key::shareSavePrompt);
        request.nameFilter = "PNG (*.png)";
        request.suffix = "png";
        bool seen = false;
        const auto chosen = runSaveDialog(request, [&](QFileDialog& dialog) {
            seen = true;
            EXPECT_TRUE(dialog.isModal());
            EXPECT_TRUE(dialog.isWindow());
            EXPECT_EQ(dialog.windowTitle(), "Save a copy");
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
            EXPECT_EQ(QDir(dialog.directory()).absolutePath(), QDir(c.expectedDirectory).absolutePath());
            const auto* buttons = dialog.findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            ASSERT_NE(buttons->button(QDialogButtonBox::Save), nullptr);
            EXPECT_EQ(buttons->button(QDialogButtonBox::Save)->text(), "Save");
            EXPECT_EQ(dialog.selectedFiles().value(0), QDir(c.expectedDirectory).filePath("Kestrovan-run-5.png"));
            if (index == 0) {
                ASSERT_TRUE(testing::waitFor([&] { return dialog.isActiveWindow(); }));
                testing::settle(300);
                testing::screenshot(dialog.frameGeometry(), "save-dialog.png");
            }
            if (!c.typed.isEmpty()) {
                dialog.selectFile(c.typed);
            }
            answer(dialog, c.accept);
        });
        EXPECT_TRUE(seen);
        SCOPED_TRACE(index);
        expectAnswer(chosen, c.expected);
    }
}

}  // namespace
}  // namespace kestrovan
