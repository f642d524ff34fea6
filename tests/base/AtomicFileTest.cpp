/*
 * Exercises whole-file writes, bounded reads and renames that refuse to overwrite, all on a real
 * file system. Each test gets a temporary folder of its own from the fixture, calls the functions
 * there and then looks at the contents, permissions and directory entries left behind. The
 * functions return an error value that tests false on success, so ASSERT_FALSE and EXPECT_FALSE
 * mean that the call worked. An exception from a caller's own piece writer is not turned into such
 * a value but comes out of the call.
 */
#include "base/AtomicFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <stdexcept>

namespace kestrovan {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    testing::TempFolder folder_;
    // Must stay below folder_: members are initialised in declaration order, and this one reads
    // the folder's path.
    fs::path dir_ = folder_.path();
};

TEST_F(AtomicFileTest, WritesReplaceWholeFilesAndLeaveNoTemporaries) {
    const auto path = dir_ / "save.json";
    ASSERT_FALSE(writeFileAtomically(path, "first"));
    ASSERT_FALSE(writeFileAtomically(path, "second, longer"));
    std::string text;
    ASSERT_FALSE(readFileLimited(path, 1024, text));
    EXPECT_EQ(text, "second, longer");
    // One entry means that save.json is alone, so neither write left a temporary beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // A missing parent folder is reported as an error; it is not created on the way.
    EXPECT_TRUE(writeFileAtomically(dir_ / "missing" / "x", "y"));

    // Wider permissions asked for are narrowed by the umask, as for any new file.
    const mode_t umaskBefore = ::umask(022);
    // 0666 with the bits of 022 taken away gives 0644. The file already exists as 0600, so this
    // also shows that the new mode replaces the old one.
    ASSERT_FALSE(writeFileAtomically(path, "shared", 0666));
    ::umask(umaskBefore);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(AtomicFileTest, WritesSweepAwayTemporariesOfCrashedWriters) {
    const auto path = dir_ / "save.json";
    // A process id that cannot be running (above the kernel's limit) and our own one.
    const auto abandoned = dir_ / "save.json.tmp-2147483647-0";
    // Our process is alive, so a temporary with its id could belong to a write still under way and
    // has to survive.
    const auto ours = dir_ / ("save.json.tmp-" + std::to_string(::getpid()) + "-999");
    // The same dead process id, but for another target: a write sweeps only temporaries named
    // after its own file.
    const auto unrelated = dir_ / "other.json.tmp-2147483647-0";
    for (const auto& file : {abandoned, ours, unrelated}) {
        testing::writeText(file, "half");
    }
    ASSERT_FALSE(writeFileAtomically(path, "whole"));
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(ours));
    EXPECT_TRUE(fs::exists(unrelated));
}

TEST_F(AtomicFileTest, ReadsAreBoundedAndRefuseNonFiles) {
    const auto path = dir_ / "big";
    ASSERT_FALSE(writeFileAtomically(path, std::string(100, 'x')));
    std::string text;
    // The limit is inclusive: 100 bytes fail at 99 and pass at 100. A refused read hands back no
    // partial text.
    EXPECT_EQ(readFileLimited(path, 99, text), std::errc::file_too_large);
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(readFileLimited(path, 100, text));
    EXPECT_EQ(text.size(), 100u);
    EXPECT_EQ(readFileLimited(dir_, 100, text), std::errc::invalid_argument);
    // A plain blocking open of a FIFO for reading waits for a writer, and there is none here, so
    // the refusal must also come without hanging.
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(readFileLimited(dir_ / "fifo", 100, text), std::errc::invalid_argument);
    EXPECT_EQ(readFileLimited(dir_ / "absent", 100, text), std::errc::no_such_file_or_directory);
}

TEST_F(AtomicFileTest, WritesInPiecesLandWholeOrNotAtAll) {
    const auto path = dir_ / "agents.json";
    ASSERT_FALSE(writeFileAtomicallyInPieces(path, [](const PutPiece& put) {
        // The empty piece in the middle must add nothing and must not end the write early.
        for (const char* piece : {"one ", "", "two ", "three"}) {
            put(piece);
        }
    }));
    std::string text;
    ASSERT_FALSE(readFileLimited(path, 1024, text));
    EXPECT_EQ(text, "one two three");

    // A writer that gives up halfway leaves the file as it was and no temporary.
    EXPECT_THROW(writeFileAtomicallyInPieces(path,
                                             [](const PutPiece& put) {
                                                 // One piece has been handed over before the throw,
                                                 // so there is unfinished output to discard.
                                                 put("half");
                                                 throw std::runtime_error("no more");
                                             }),
                 std::runtime_error);
    ASSERT_FALSE(readFileLimited(path, 1024, text));
    EXPECT_EQ(text, "one two three");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, RenameNeverOverwrites) {
    ASSERT_FALSE(writeFileAtomically(dir_ / "a", "a"));
    ASSERT_FALSE(writeFileAtomically(dir_ / "b", "b"));
    EXPECT_EQ(renameNoReplace(dir_ / "a", dir_ / "b"), std::errc::file_exists);
    std::string text;
    ASSERT_FALSE(readFileLimited(dir_ / "b", 10, text));
    EXPECT_EQ(text, "b");
    // This succeeds only because the refused rename above left "a" in place.
    EXPECT_FALSE(renameNoReplace(dir_ / "a", dir_ / "c"));
    EXPECT_FALSE(fs::exists(dir_ / "a"));
    EXPECT_TRUE(fs::exists(dir_ / "c"));
}

}  // namespace
}  // namespace kestrovan
