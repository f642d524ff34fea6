/*
 * Checks where makePrivateFolder puts its folder and with what mode, and what sweepFolder deletes.
 * Tests of the former mostly build a fresh Places, prepare or spoil the runtime side, then look at
 * the result without following links. A usable runtime folder gives the fixed name that later
 * calls find again; otherwise expectTemporary checks for a new folder in the temporary location.
 * The returned error is false on success, so ASSERT_FALSE means that a folder was made.
 */
#include "platform/PrivateFolder.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace kestrovan {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::TempFolder;
using testing::writeText;

// Uses lstat so that a link is reported as itself, not as its target. When the call fails the
// expectation is recorded and a zeroed status comes back, so callers go on with mode 0.
struct stat statusOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

// Drops the file type but keeps the set-id and sticky bits along with the permissions: a folder's
// 040700 gives 0700, while 041700 gives 01700 and fails a comparison with 0700.
mode_t modeOf(const fs::path& path) {
    return statusOf(path).st_mode & 07777;
}

// A runtime folder and a temporary location, both private, side by side.
struct Places {
    // Has to stay the first member: the two paths below are initialised from it, in order of
    // declaration.
    TempFolder root;
    fs::path runtime = root.path() / "run";
    fs::path temporary = root.path() / "tmp";

    Places() {
        fs::create_directory(runtime);
        fs::create_directory(temporary);
        // create_directory leaves the mode to the umask, 0755 under 022 for instance, and a
        // runtime folder others can enter is passed over for the temporary one.
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    }
    PrivateFolderPlaces places() const { return {runtime, temporary}; }
};

// Made in the temporary location under a fresh name.
void expectTemporary(const fs::path& folder, const fs::path& temporary) {
    EXPECT_EQ(folder.parent_path(), temporary);
    EXPECT_EQ(folder.filename().string().rfind("kestrovan-", 0), 0u) << folder;
    EXPECT_TRUE(S_ISDIR(statusOf(folder).st_mode));
    EXPECT_EQ(modeOf(folder), 0700);
}

TEST(PrivateFolderTest, MadeOnceInTheRuntimeFolderAndKeptAcrossLaunches) {
    Places p;
    fs::path folder;
    ASSERT_FALSE(makePrivateFolder("kestrovan", p.places(), folder));
    EXPECT_EQ(folder, p.runtime / "kestrovan");
    EXPECT_TRUE(S_ISDIR(statusOf(folder).st_mode));
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(statusOf(folder).st_uid, ::geteuid());

    // A witness: had the second call removed the folder and made it anew, this file would be gone.
    writeText(folder / "kept", "x");
    fs::path again;
    ASSERT_FALSE(makePrivateFolder("kestrovan", p.places(), again));
    EXPECT_EQ(again, folder);
    EXPECT_EQ(readText(folder / "kept"), "x");
    EXPECT_TRUE(fs::is_empty(p.temporary));
}

TEST(PrivateFolderTest, SomethingElseAtTheRuntimeNameIsNeverUsed) {
    const struct {
        const char* what;
        void (*plant)(const fs::path& at, const fs::path& elsewhere);
    } cases[] = {
        {"a link to a folder",
         [](const fs::path& at, const fs::path& elsewhere) {
             fs::create_directory(elsewhere);
             // Gives 0707, a mode that would visibly change if the link were followed and its
             // target closed to 0700.
             fs::permissions(elsewhere, fs::perms::owner_all | fs::perms::others_all, fs::perm_options::replace);
             fs::create_directory_symlink(elsewhere, at);
         }},
        {"a dangling link", [](const fs::path& at, const fs::path& elsewhere) { fs::create_symlink(elsewhere, at); }},
        {"a file", [](const fs::path& at, const fs::path&) { writeText(at, "squatter"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Places p;
        const fs::path at = p.runtime / "kestrovan";
        const fs::path elsewhere = p.root.path() / "elsewhere";
        c.plant(at, elsewhere);
        // For the two link cases this is the mode of the link itself, not of what it points to.
        const auto plantedMode = modeOf(at);

        fs::path folder;
        ASSERT_FALSE(makePrivateFolder("kestrovan", p.places(), folder));
        expectTemporary(folder, p.temporary);
        // What was planted is left exactly as it was, and nothing was made through it.
        EXPECT_EQ(modeOf(at), plantedMode);
        // Only the first case makes this folder. In the other two the path must still be absent,
        // which shows that nothing was created through the dangling link.
        if (fs::is_directory(elsewhere)) {
            EXPECT_EQ(modeOf(elsewhere), 0707);
            EXPECT_TRUE(fs::is_empty(elsewhere));
        } else {
            EXPECT_FALSE(fs::exists(elsewhere));
        }
    }
}

TEST(PrivateFolderTest, AnOwnFolderLeftOpenIsClosedAgain) {
    // 0500 is too narrow rather than too open: the owner cannot write. It shows that the mode is
    // set to exactly 0700, since only taking away the bits of others would leave 0500.
    for (const mode_t mode : {0755, 0777, 0711, 0500}) {
        Places p;
        const fs::path at = p.runtime / "kestrovan";
        ASSERT_EQ(::mkdir(at.c_str(), 0700), 0);
        // The mode given to mkdir is cut by the umask, so 0777 would become 0755 under 022; chmod
        // sets it exactly.
        ASSERT_EQ(::chmod(at.c_str(), mode), 0);
        fs::path folder;
        ASSERT_FALSE(makePrivateFolder("kestrovan", p.places(), folder)) << std::oct << mode;
        EXPECT_EQ(folder, at);
        EXPECT_EQ(modeOf(at), 0700) << std::oct << mode;
    }
}

TEST(PrivateFolderTest, AFolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can give a folder away";
    }
    Places p;
    const fs::path at = p.runtime / "kestrovan";
    ASSERT_EQ(::mkdir(at.c_str(), 0700), 0);
    // The id only has to differ from the effective user, which is 0 whenever the test gets this
    // far.
    ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
    fs::path folder;
    ASSERT_FALSE(makePrivateFolder("kestrovan", p.places(), folder));
    expectTemporary(folder, p.temporary);
    EXPECT_EQ(statusOf(at).st_uid, 65534u);
}

TEST(PrivateFolderTest, ARuntimeFolderOthersCanEnterOrNoneFallsBackToAFreshTemporaryOne) {
    Places p;
    // Gives 0770: access for the group alone is enough to rule the runtime folder out.
    fs::permissions(p.runtime, fs::perms::owner_all | fs::perms::group_all, fs::perm_options::replace);
    fs::path first;
    ASSERT_FALSE(makePrivateFolder("kestrovan", p.places(), first));
    expectTemporary(first, p.temporary);
    EXPECT_FALSE(fs::exists(p.runtime / "kestrovan"));

    fs::path second;
    ASSERT_FALSE(makePrivateFolder("kestrovan", {fs::path(), p.temporary}, second));
    expectTemporary(second, p.temporary);
    EXPECT_NE(second, first);

    // A relative runtime path is treated like none at all, even though the temporary location is
    // fine.
    ASSERT_FALSE(makePrivateFolder("kestrovan", {"relative/run", p.temporary}, second));
    expectTemporary(second, p.temporary);
}

TEST(PrivateFolderTest, FailsWithoutAUsablePlaceOrName) {
    Places p;
    // A value no call would produce, so the check at the end shows that failures leave the output
    // path alone.
    const fs::path before = "/unchanged";
    fs::path folder = before;
    EXPECT_TRUE(makePrivateFolder("kestrovan", {fs::path(), p.root.path() / "missing"}, folder));
    EXPECT_TRUE(makePrivateFolder("kestrovan", {fs::path(), fs::path()}, folder));
    // The places are usable here, so the name alone causes the error. ".." or "../kestrovan" would
    // lead out of the runtime folder, and "a/b" is more than one component.
    for (const char* name : {"", ".", "..", "a/b", "../kestrovan"}) {
        EXPECT_EQ(makePrivateFolder(name, p.places(), folder), std::errc::invalid_argument) << name;
    }
    EXPECT_EQ(folder, before);
    EXPECT_TRUE(fs::is_empty(p.runtime));
    EXPECT_TRUE(fs::is_empty(p.temporary));
}

TEST(PrivateFolderTest, PlacesComeFromTheEnvironment) {
    testing::TempEnvironmentVariable runtime("XDG_RUNTIME_DIR", "/run/user/42");
    testing::TempEnvironmentVariable temporary("TMPDIR", "/var/tmp");
    EXPECT_EQ(PrivateFolderPlaces::fromEnvironment().runtime, "/run/user/42");
    EXPECT_EQ(PrivateFolderPlaces::fromEnvironment().temporary, "/var/tmp");
    // Relative values count as unset: the runtime folder becomes empty, while the temporary one
    // falls back to /tmp.
    runtime.set("run/user/42");
    temporary.set("tmp");
    EXPECT_EQ(PrivateFolderPlaces::fromEnvironment().runtime, fs::path());
    EXPECT_EQ(PrivateFolderPlaces::fromEnvironment().temporary, "/tmp");
    runtime.unset();
    temporary.unset();
    EXPECT_EQ(PrivateFolderPlaces::fromEnvironment().runtime, fs::path());
    EXPECT_EQ(PrivateFolderPlaces::fromEnvironment().temporary, "/tmp");
}

TEST(PrivateFolderTest, SweepRemovesOnlyMatchingRegularFilesOfTheFolderItself) {
    TempFolder root;
    const fs::path folder = root.path() / "private";
    const fs::path outside = root.path() / "outside";
    fs::create_directory(folder);
    fs::create_directory(outside);
    writeText(outside / "old-target", "theirs");

    writeText(folder / "old-1", "a");
    writeText(folder / "old-2", "b");
    writeText(folder / "new-1", "c");
    fs::create_symlink(outside / "old-target", folder / "old-link");
    fs::create_symlink(outside / "gone", folder / "old-dangling");
    fs::create_directory(folder / "old-folder");
    writeText(folder / "old-folder" / "old-inner", "d");
    ASSERT_EQ(::mkfifo((folder / "old-fifo").c_str(), 0600), 0);

    const auto isOld = [](std::string_view name) { return name.rfind("old-", 0) == 0; };
    // Six entries directly in the folder match "old-", but only old-1 and old-2 are regular files.
    // The links, the folder and the fifo are passed over, and old-inner is not reached.
    EXPECT_EQ(sweepFolder(folder, isOld), 2u);

    for (const char* gone : {"old-1", "old-2"}) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / gone))) << gone;
    }
    // symlink_status looks at the entry itself; a plain exists would follow old-dangling and
    // report it missing although the link is still there.
    for (const char* kept : {"new-1", "old-link", "old-dangling", "old-folder", "old-folder/old-inner", "old-fifo"}) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(folder / kept))) << kept;
    }
    EXPECT_EQ(readText(outside / "old-target"), "theirs");
}

TEST(PrivateFolderTest, SweepLeavesAFolderGivenAsALinkOrMissing) {
    TempFolder root;
    const fs::path real = root.path() / "real";
    fs::create_directory(real);
    writeText(real / "old-1", "a");
    fs::create_directory_symlink(real, root.path() / "link");
    // Accepts every name, so a count of 0 below comes from the folder being refused and not from
    // the filter.
    const auto any = [](std::string_view) { return true; };
    EXPECT_EQ(sweepFolder(root.path() / "link", any), 0u);
    EXPECT_TRUE(fs::exists(real / "old-1"));
    EXPECT_EQ(sweepFolder(root.path() / "missing", any), 0u);
    EXPECT_EQ(sweepFolder(real / "old-1", any), 0u);
    EXPECT_TRUE(fs::exists(real / "old-1"));
}

}  // namespace
}  // namespace kestrovan
