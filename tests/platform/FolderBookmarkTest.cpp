/*
 * Takes a bookmark through its life: made for a real folder, resolved, resolved again after
 * another folder took the path, and refused once nothing is there. The last test covers the home
 * lookup instead.
 */
#include "platform/FolderBookmark.h"
#include "platform/UserHome.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

TEST(FolderBookmarkTest, ResolvesTheSameFolderAndNoticesAReplacement) {
    TempFolder temp;
    const auto folder = temp.path() / ".claude";
    fs::create_directories(folder);
    const Bytes bookmark = makeFolderBookmark(folder);
    EXPECT_EQ(resolveFolderBookmark(bookmark), (ResolvedFolder{folder, false}));

    // Another folder put in its place resolves, but stale.
    fs::create_directories(temp.path() / "other");
    // "other" was made while this folder still existed, so the two cannot share an inode number.
    // Made after the removal, it could be given the freed number and pass for the original.
    fs::remove(folder);
    fs::rename(temp.path() / "other", folder);
    EXPECT_EQ(resolveFolderBookmark(bookmark), (ResolvedFolder{folder, true}));

    fs::remove(folder);
    EXPECT_THROW(resolveFolderBookmark(bookmark), BookmarkError);
}

TEST(FolderBookmarkTest, RefusesWhatIsNoFolderOrNoBookmark) {
    TempFolder temp;
    testing::writeText(temp.path() / "file", "x");
    EXPECT_THROW(makeFolderBookmark(temp.path() / "file"), BookmarkError);
    EXPECT_THROW(makeFolderBookmark(temp.path() / "missing"), BookmarkError);
    // The last entry is well-formed JSON with all its fields, so it gets past parsing and has to
    // be refused for its relative path.
    for (const std::string garbage : {"", "{}", "not json", "{\"path\":\"relative\",\"device\":1,\"inode\":2}"}) {
        EXPECT_THROW(resolveFolderBookmark(Bytes(garbage.begin(), garbage.end())), BookmarkError) << garbage;
    }
}

TEST(UserHomeTest, RealHomeComesFromTheUserDatabaseNotHome) {
    const auto real = realHomeDirectory();
    testing::TempEnvironmentVariable home("HOME", "/tmp/sandbox-container");
    EXPECT_EQ(realHomeDirectory(), real);
    EXPECT_FALSE(real.empty());
}

}  // namespace
}  // namespace kestrovan
