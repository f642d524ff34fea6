#include "shell/QtFolderDialog.h"

#include "XDesktop.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>

#include <optional>
#include <string>

namespace kestrovan {
namespace {

namespace fs = std::filesystem;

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
            // As the dialog's buttons do.
            QDialog& buttons = dialog;
            if (c.accept) {
                buttons.accept();
            } else {
                buttons.reject();
            }
        });
        EXPECT_TRUE(seen);
        ASSERT_EQ(chosen.has_value(), c.expected.has_value()) << c.expectedDirectory.toStdString();
        if (chosen) {
            EXPECT_EQ(fs::weakly_canonical(*chosen), fs::weakly_canonical(*c.expected));
        }
    }
}

}  // namespace
}  // namespace kestrovan
