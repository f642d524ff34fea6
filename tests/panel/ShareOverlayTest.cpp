/*
 * Checks the share overlay from opening to file clean-up, the menu that offers ways to share, and
 * the history tab that hands a run over for sharing. The overlay tests run through PanelState:
 * openShare calls writeShareCard, share() hands the resulting file to the picker, and the picker's
 * reports end the sharing while the overlay stays until it is closed. Closing also removes the
 * card file. The menu picker is tested alone against real files, with the save dialog replaced by
 * a callback. The history tab is driven by snapshots and answers through hooks.
 */
#include "panel/ShareOverlayModel.h"

#include "base/Resources.h"
#include "panel/HistoryFixtures.h"
#include "panel/HistoryTabView.h"
#include "panel/PanelArt.h"
#include "panel/PanelFixtures.h"
#include "panel/PanelState.h"
#include "panel/PanelTestSupport.h"
#include "panel/ShareCardPainter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QImage>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

// Remembers the newest showing and reports for it on demand.
struct FakePicker : SharePicker {
    // Counts showings, so a test can tell a share that did nothing from one that reached the
    // picker.
    int shown = 0;
    std::filesystem::path file;
    // Kept after the call returns, so a test can report at a moment of its choosing, even after
    // the overlay has closed. A second showing overwrites it, and the first showing's reporter is
    // then gone.
    std::function<void(SharePickerEvent)> report;
    void show(const std::filesystem::path& shownFile, std::function<void(SharePickerEvent)> reporter) override {
        ++shown;
        file = shownFile;
        report = std::move(reporter);
    }
};

// Member order matters here: file is built from folder's path and art from library, and members
// are initialised in the order they are declared.
struct Sharing : ::testing::Test {
    testing::TempFolder folder;
    std::filesystem::path file = folder.path() / "Kestrovan-run-3.png";
    std::shared_ptr<FakePicker> picker = std::make_shared<FakePicker>();
    PanelState state{PanelTab::history};
    ArtLibrary library{resourceRoot() / "Art"};
    PanelArt art{library};
    int closed = 0;

    // The hooks capture this and read the members when they are called, so a test may reset closed
    // or replace writeShareCard between two openings.
    Sharing() {
        testing::guiApplication();
        state.onOverlayClosed = [this] { ++closed; };
        state.sharePicker = picker;
        state.writeShareCard = [this](const RunRecord&, PanelArt&, const ArtRemap&) {
            // The temporary stream is closed at the end of this statement, so the file is complete
            // on disk before its path is returned. The three letters stand for a picture; the
            // tests that use this writer check the file's presence, not its contents.
            std::ofstream(file) << "png";
            return ShareCardImage{std::string("png"), file};
        };
    }

    // Opens the overlay for the short run and returns the model the state now holds. Call it again
    // after closing rather than keeping the old reference. The check is non-fatal because gtest's
    // ASSERT macros need a function that returns void.
    ShareOverlayModel& open(bool still = false) {
        state.openShare(fixtures::shortRun(), art, {}, still);
        auto* model = qobject_cast<ShareOverlayModel*>(state.shareOverlayModel());
        EXPECT_NE(model, nullptr);
        model->setAnchored(true);
        return *model;
    }
};

TEST_F(Sharing, PickerOutcomesEndSharingAsTheDelegateCasesDo) {
    using E = SharePickerEvent;
    struct Case {
        const char* name;
        // The two lists below run parallel to this one: entry i holds what is expected right after
        // event i, so all three need the same length.
        std::vector<E> events;
        // After each event.
        std::vector<bool> sharing;
        std::vector<int> closedCalls;
    };
    // Choosing a service is not an outcome yet. In "chosen then shared", the first event leaves
    // sharing true with 0 closed calls, and the second makes it false with 1. A dismissal ends
    // sharing at once.
    const std::vector<Case> cases{
        {"dismissed", {E::dismissed}, {false}, {1}},
        {"chosen then shared", {E::chose, E::shared}, {true, false}, {0, 1}},
        {"chosen then failed", {E::chose, E::failed}, {true, false}, {0, 1}},
    };
    for (const auto& c : cases) {
        // The counter belongs to the fixture and outlives a case, so it has to start again for
        // closedCalls to hold.
        closed = 0;
        ShareOverlayModel& model = open();
        model.share();
        // Fatal, because the loop below calls the reporter that is stored together with this path.
        ASSERT_EQ(picker->file, file) << c.name;
        EXPECT_TRUE(state.isSharing()) << c.name;
        EXPECT_TRUE(state.holdsOpen()) << c.name;
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            picker->report(c.events[i]);
            EXPECT_EQ(state.isSharing(), c.sharing[i]) << c.name << " after event " << i;
            EXPECT_EQ(closed, c.closedCalls[i]) << c.name << " after event " << i;
        }
        // Sharing ended; the overlay itself still holds the panel and the file.
        EXPECT_TRUE(state.holdsOpen()) << c.name;
        EXPECT_TRUE(std::filesystem::exists(file)) << c.name;
        // Closing the overlay, not the end of sharing, is what deletes the file. The next case
        // gets a new one, since open() runs the writer again.
        EXPECT_TRUE(state.closeOverlay());
        EXPECT_FALSE(std::filesystem::exists(file)) << c.name;
        EXPECT_FALSE(state.holdsOpen()) << c.name;
    }
}

// Closing the overlay ends sharing by itself, without waiting for the picker's answer.
TEST_F(Sharing, ClosingWhileThePickerIsUpEndsSharingOnceAndDeletesTheFile) {
    ShareOverlayModel& model = open();
    model.share();
    model.share();  // a second showing while the first is up
    // Both calls reach the picker, and the fake now holds the second reporter. The late answer
    // further down therefore belongs to the newest showing.
    EXPECT_EQ(picker->shown, 2);
    model.back();
    EXPECT_FALSE(state.hasOverlay());
    EXPECT_FALSE(state.isSharing());
    EXPECT_FALSE(std::filesystem::exists(file));
    // Two showings and one close still add up to a single call.
    EXPECT_EQ(closed, 1);
    // The picker's late answer finds nothing left to end.
    picker->report(SharePickerEvent::dismissed);
    EXPECT_EQ(closed, 1);
}

TEST_F(Sharing, ShareDoesNothingWithoutAFileOrInTheStillRendering) {
    ShareOverlayModel& still = open(true);
    // The still rendering has a file, so it offers sharing like the live overlay, yet share() must
    // not bring up a picker.
    EXPECT_TRUE(still.canShare());
    still.share();
    EXPECT_EQ(picker->shown, 0);
    // Ends the still overlay, so the next open() starts from none and uses the writer set below.
    state.closeOverlay();

    // Returns the picture's bytes but no path, as when the card could not be put on disk. Copying
    // needs just the bytes and stays possible; sharing needs the file and does not.
    state.writeShareCard = [](const RunRecord&, PanelArt&, const ArtRemap&) {
        return ShareCardImage{std::string("png"), std::nullopt};
    };
    ShareOverlayModel& unwritten = open();
    EXPECT_FALSE(unwritten.canShare());
    EXPECT_TRUE(unwritten.canCopy());
    unwritten.share();
    EXPECT_EQ(picker->shown, 0);
    EXPECT_FALSE(state.isSharing());
}

TEST_F(Sharing, CopyPutsThePngAndThePictureOnTheClipboard) {
    testing::TempFolder cards;
    // Replaces the stub with the real card writer, pointed at a folder of its own, because this
    // test compares real PNG bytes and a decoded preview.
    state.writeShareCard = shareCardWriter(cards.path());
    ShareOverlayModel& model = open();
    ASSERT_TRUE(model.png());
    ASSERT_TRUE(state.shareFile());
    // The short run is number 3, which is where the 3 in the name comes from.
    EXPECT_EQ(state.shareFile()->filename(), "Kestrovan-run-3.png");
    EXPECT_EQ(state.shareFile()->parent_path(), cards.path());
    EXPECT_EQ(model.preview().size(), QSize(1200, 630));
    EXPECT_FALSE(model.copied());
    // The second press checks that copying again fills the clipboard again and leaves copied()
    // true.
    for (int press = 0; press < 2; ++press) {
        model.copy();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        const QByteArray png = data->data(QStringLiteral("image/png"));
        // The string is built with an explicit length because PNG data contains zero bytes, at
        // which a plain C string would stop.
        EXPECT_EQ(std::string(png.constData(), static_cast<std::size_t>(png.size())), *model.png());
        EXPECT_TRUE(data->hasImage());
        EXPECT_TRUE(model.copied());
    }
    // Copies the path out while the overlay is open, so it can still be checked once the overlay
    // has gone.
    const auto written = *state.shareFile();
    EXPECT_TRUE(std::filesystem::exists(written));
    state.escapeOverlay();
    EXPECT_FALSE(std::filesystem::exists(written));
    // A new overlay starts uncopied.
    EXPECT_FALSE(open().copied());
}

TEST(MenuSharePickerTest, TheMenuReportsDismissalAndTheSaveServiceItsOutcome) {
    testing::guiApplication();
    testing::TempFolder folder;
    const auto card = folder.path() / "Kestrovan-run-5.png";
    std::ofstream(card, std::ios::binary) << "card bytes";
    MenuSharePicker picker;
    std::vector<SharePickerEvent> events;
    // Each showing appends to the same list, so a test step that wants only its own events clears
    // the list first.
    const auto show = [&](const std::filesystem::path& file) {
        picker.show(file, [&](SharePickerEvent event) { events.push_back(event); });
    };
    using E = SharePickerEvent;

    show(card);
    EXPECT_TRUE(picker.isOpen());
    picker.dismiss();
    picker.dismiss();  // already closed: nothing more
    EXPECT_FALSE(picker.isOpen());
    // One event for two dismissals: the second finds the menu closed and reports nothing.
    EXPECT_EQ(events, std::vector<E>{E::dismissed});

    // Save a copy: chosen, then the dialog's answer and the write end it.
    const auto copy = folder.path() / "mine.png";
    // Gives the first case below something to replace, so a shared outcome there means an existing
    // file was overwritten.
    std::ofstream(copy, std::ios::binary) << "an older picture";
    // Sets a known mask for the files created from here on: 022 takes away write permission for
    // group and others but leaves reading, so 0666 becomes 0644. The old mask is kept because it
    // applies to the whole process.
    const mode_t umaskBefore = ::umask(022);
    struct Case {
        const char* name;
        bool hasDialog;
        // What the dialog returns; nullopt is a cancelled dialog.
        std::optional<std::filesystem::path> answer;
        std::filesystem::path file;
        E outcome;
    };
    for (const Case& c : {
             // Only this case succeeds in writing to copy, and the contents check after the loop
             // shows that the later ones left it alone. The folder "gone" and the file
             // "missing.png" are never created, so one failure comes from the target and the other
             // from the source. The last case's answer is never asked for.
             Case{"replaces the chosen file", true, copy, card, E::shared},
             Case{"cancelled", true, std::nullopt, card, E::dismissed},
             Case{"unwritable", true, folder.path() / "gone" / "x.png", card, E::failed},
             Case{"card gone", true, folder.path() / "other.png", folder.path() / "missing.png", E::failed},
             Case{"no dialog", false, copy, card, E::failed},
         }) {
        events.clear();
        std::vector<SavePanelRequest> asked;
        // Cleared for each case: the callback of the previous one refers to that iteration's
        // variables, and the case without a dialog must find none.
        picker.chooseSaveLocation = nullptr;
        if (c.hasDialog) {
            picker.chooseSaveLocation = [&](const SavePanelRequest& request) {
                asked.push_back(request);
                return c.answer;
            };
        }
        show(c.file);
        picker.choose(static_cast<int>(ShareService::saveCopy));
        // The dialog runs after the click that chose it.
        EXPECT_TRUE(asked.empty()) << c.name;
        EXPECT_EQ(events, std::vector<E>{E::chose}) << c.name;
        // Runs the queued step that asks for a location and copies the file. Until then the only
        // event is the choice itself.
        QCoreApplication::processEvents();
        EXPECT_EQ(events, (std::vector<E>{E::chose, c.outcome})) << c.name;
        // Fatal, because asked[0] is read next. Without a dialog nothing is asked, and the outcome
        // is a failure rather than a silent end.
        ASSERT_EQ(asked.size(), c.hasDialog ? 1U : 0U) << c.name;
        if (c.hasDialog) {
            // The suggested name comes from the card being shared, not from the answer:
            // "missing.png" in the case where the card is gone.
            EXPECT_EQ(asked[0].fileName, c.file.filename().string()) << c.name;
            EXPECT_EQ(asked[0].title, "Save a copy") << c.name;
            EXPECT_EQ(asked[0].prompt, "Save") << c.name;
            EXPECT_EQ(asked[0].suffix, "png") << c.name;
        }
    }
    std::ifstream saved(copy, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "card bytes");
    // The user's own copy gets their usual permissions, not the private ones of the game's files.
    ::umask(umaskBefore);
    EXPECT_TRUE((std::filesystem::status(copy).permissions() & std::filesystem::perms::others_read) ==
                std::filesystem::perms::others_read);
    // The copy that failed for want of a source must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "other.png"));
    // A choice outside the menu, or with the menu closed, does nothing.
    events.clear();
    picker.choose(0);
    show(card);
    picker.choose(7);
    EXPECT_TRUE(events.empty());
    // An unknown choice neither reports anything nor closes the menu.
    EXPECT_TRUE(picker.isOpen());
}

// The save dialog starts in the pictures folder, or the home folder when there is none.
TEST(MenuSharePickerTest, TheSaveDialogStartsInAFolderThatExists) {
    testing::guiApplication();
    testing::TempFolder home;
    // Both variables point into the temporary folder, so the real user's home and desktop settings
    // do not decide the result.
    const testing::TempEnvironmentVariable homeVariable("HOME", home.path().string());
    const testing::TempEnvironmentVariable config("XDG_CONFIG_HOME", (home.path() / "config").string());
    MenuSharePicker picker;
    picker.show(home.path() / "Kestrovan-run-5.png", [](SharePickerEvent) {});
    // Without the folder first, since it stays once created. The picker is shown just once, so the
    // start directory must be worked out anew at each saveRequest().
    for (const bool withPictures : {false, true}) {
        if (withPictures) {
            std::filesystem::create_directory(home.path() / "Pictures");
        }
        const SavePanelRequest request = picker.saveRequest();
        EXPECT_EQ(request.startDirectory, withPictures ? home.path() / "Pictures" : home.path()) << withPictures;
        EXPECT_EQ(request.fileName, "Kestrovan-run-5.png");
    }
    picker.dismiss();
}

TEST(HistoryTabViewTest, RowsSelectionAndShareGoThroughTheHooks) {
    GameState game = fixtures::panelGame();
    game.history = {fixtures::shortRun(), fixtures::longRun()};
    const Snapshot snapshot = fixtures::snapshotOf(game);
    HistoryTabView view;
    std::vector<std::optional<std::int64_t>> selected;
    std::vector<std::int64_t> shared;
    view.select = [&](std::optional<std::int64_t> run) { selected.push_back(run); };
    view.share = [&](const RunRecord& run) { shared.push_back(run.number); };

    // Selects run 27, the long one. Selection comes in through setSnapshot; selectRun only reports
    // a wish through the hook.
    view.setSnapshot(snapshot, {}, 27, Locale{"en"});
    const QVariantList runs = view.runs();
    ASSERT_EQ(runs.size(), 3);
    const std::vector<qint64> order{runs[0].toMap()["number"].toLongLong(), runs[1].toMap()["number"].toLongLong(),
                                    runs[2].toMap()["number"].toLongLong()};
    // The run in progress comes first, then the kept runs with the newest on top, although the
    // history lists run 3 before 27.
    EXPECT_EQ(order, (std::vector<qint64>{snapshot.currentRun.number, 27, 3}));
    EXPECT_TRUE(runs[1].toMap()["on"].toBool());
    EXPECT_FALSE(runs[0].toMap()["on"].toBool());
    EXPECT_EQ(view.tree(), DecisionTreeLayout::layout(fixtures::longRun()));
    EXPECT_EQ(view.damage().size(), 6);  // four top sources, then the spirit and the plain attack
    EXPECT_EQ(view.kills().size(), 3);

    view.selectRun(3);
    view.selectRun(snapshot.currentRun.number);
    // Picking the run in progress is reported as nullopt, not as its number.
    EXPECT_EQ(selected, (std::vector<std::optional<std::int64_t>>{3, std::nullopt}));
    view.shareShown();
    // Still 27: the two selectRun calls above changed nothing in the view itself.
    EXPECT_EQ(shared, std::vector<std::int64_t>{27});

    // A selection no longer kept shows the run in progress, no row lit.
    view.setSnapshot(snapshot, {}, 99, Locale{"en"});
    EXPECT_EQ(view.shownNumber(), snapshot.currentRun.number);
    for (const auto& run : view.runs()) {
        EXPECT_FALSE(run.toMap()["on"].toBool());
    }
}

}  // namespace
}  // namespace kestrovan
