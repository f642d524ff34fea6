/*
 * Keeps one save safe across crashes and damage by moving it through three files in one folder. A
 * write puts the new save in save.json.new, shifts the good save.json to save.bak, then renames
 * the new file into place, so at each moment a complete save exists under some name if there was
 * one before. Loading tries the files in the order save.json, save.json.new, save.bak. Both share
 * decode, and both stop when a file they read has a newer version.
 */
#include "core/SaveStore.h"

#include "base/AtomicFile.h"
#include "base/JsonCodec.h"
#include "core/SaveMigrations.h"

#include <pwd.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace kestrovan {

namespace fs = std::filesystem;

namespace {

constexpr const char* saveName = "save.json";
constexpr const char* newName = "save.json.new";
constexpr const char* backupName = "save.bak";

// Does not follow links, so a dangling link still counts as present. A path whose status cannot be
// read counts as absent.
bool present(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

void check(std::error_code error, const char* what) {
    if (error) {
        throw std::system_error(error, what);
    }
}

// POSIX rename of `from` onto `to`, replacing `to`, then the folder flushed.
void replace(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        check({errno, std::generic_category()}, "rename");
    }
    // The rename itself lives in the folder, so the folder is flushed to make it last through a
    // crash. A failure here throws although the rename has already happened.
    check(syncDirectory(to.parent_path()), "sync folder");
}

// The integer "version" a parsed document claims, or none when it is not a
// JSON object or has no such member.
std::optional<std::int64_t> versionOf(const Json& document) {
    if (document.is_discarded() || !document.is_object()) {
        return std::nullopt;
    }
    try {
        return readInt64(requiredMember(document, "version"));
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

// load must still be able to name files when the clock gives a date that compactStamp rejects.
std::string stampOf(Date date) {
    try {
        return compactStamp(date);
    } catch (const JsonError&) {
        return "00000000-000000";
    }
}

}  // namespace

SaveStore::Failure SaveStore::Failure::wouldOverwriteNewerSave(std::int64_t version) {
    return Failure(version, "the save folder holds a save of the newer version " + std::to_string(version));
}

SaveStore::SaveStore(fs::path directory) : directory_(std::move(directory)) {}

fs::path SaveStore::standardDirectory() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
        const fs::path base(data);
        if (base.is_absolute()) {
            return base / "Kestrovan";
        }
    }
    fs::path home;
    if (const char* value = std::getenv("HOME"); value != nullptr && *value != '\0') {
        home = value;
    } else {
        // getpwuid_r stores the strings in this buffer, so pw_dir is copied into home before the
        // buffer goes out of scope.
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        // A return of 0 with a null result means the user has no entry, hence both tests.
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
            found->pw_dir != nullptr && *found->pw_dir != '\0') {
            home = found->pw_dir;
        }
    }
    if (home.empty() || !home.is_absolute()) {
        throw std::runtime_error("no home folder for the save folder");
    }
    return home / ".local" / "share" / "Kestrovan";
}

SaveStore::ReadResult SaveStore::decode(std::string_view bytes) {
    ReadResult result;
    Json document = parseWithinDepth(bytes, SaveMigrations::maxDepth);
    const auto version = versionOf(document);
    if (!version) {
        return result;
    }
    // Tested before lifting, because upgrade leaves newer documents unchanged and readSaveFile
    // might then fail on them, making a newer save look like a damaged one.
    if (*version > SaveFile::currentVersion) {
        result.tooNew = *version;
        return result;
    }
    try {
        // Older saves are lifted in place: the steps only add shallow members, so the lifted
        // document stays within the nesting limit the bytes kept.
        SaveMigrations::upgrade(document, *version);
        result.file = readSaveFile(document);
    } catch (const std::exception&) {
        // A version below 1, a failed step or a damaged member all end here, as a result that is
        // neither ok nor tooNew.
        result.file.reset();
    }
    return result;
}

std::string SaveStore::encode(const SaveFile& file) {
    return toJson(file).dump(2) + "\n";
}

SaveStore::ReadResult SaveStore::read(const fs::path& path) const {
    std::string bytes;
    // A missing, unreadable or oversized file gives the same empty result as a damaged one;
    // callers use present to tell missing files apart.
    if (readFileLimited(path, maxFileBytes, bytes)) {
        return {};
    }
    return decode(bytes);
}

fs::path SaveStore::moveAside(const fs::path& path, const std::string& stamp) const {
    const std::string name = path.filename().string() + ".broken-" + stamp;
    // With stamp S, save.json becomes save.json.broken-S, then save.json.broken-S-2 if that name
    // is taken, and so on.
    for (std::int64_t n = 1;; ++n) {
        fs::path candidate = directory_ / (n == 1 ? name : name + "-" + std::to_string(n));
        if (present(candidate)) {
            continue;
        }
        // The check above can be outdated by now; renameNoReplace refuses an existing target, so
        // the loop simply tries the next number.
        const std::error_code error = renameNoReplace(path, candidate);
        if (error == std::errc::file_exists) {
            continue;  // taken meanwhile
        }
        check(error, "set aside a damaged save");
        return candidate;
    }
}

void SaveStore::write(const SaveFile& file) const {
    std::error_code error;
    fs::create_directories(directory_, error);
    check(error, "create the save folder");

    const fs::path save = directory_ / saveName;
    const fs::path next = directory_ / newName;
    const fs::path backup = directory_ / backupName;

    // Each file is read once; writing the next save changes neither of the others.
    const ReadResult current = read(save);
    const ReadResult pending = read(next);
    const ReadResult previous = read(backup);

    // Never overwrite, move or set aside a save of a newer version.
    for (const ReadResult* found : {&current, &pending, &previous}) {
        if (found->tooNew) {
            throw Failure::wouldOverwriteNewerSave(*found->tooNew);
        }
    }

    // Encoding and stamping come before the first move, so a save that cannot be encoded leaves
    // the existing files as they were.
    const std::string bytes = encode(file);
    const std::string stamp = compactStamp(file.savedAt);

    // The write below replaces this file, so a damaged one is moved away first; a good one is
    // superseded by the new save.
    if (present(next) && !pending.ok()) {
        moveAside(next, stamp);
    }
    check(writeFileAtomically(next, bytes), "write the next save");

    if (present(save)) {
        // A damaged save.json must not become the backup, so it is set aside and save.bak keeps
        // the older good save.
        if (!current.ok()) {
            moveAside(save, stamp);
        } else {
            if (present(backup) && !previous.ok()) {
                moveAside(backup, stamp);
            }
            // From here until the next rename there is no save.json. After a crash in between,
            // load finds the finished save.json.new.
            replace(save, backup);
        }
    }
    replace(next, save);
}

LoadResult SaveStore::load(Date now) const {
    const fs::path save = directory_ / saveName;
    const fs::path next = directory_ / newName;
    const fs::path backup = directory_ / backupName;
    if (!present(save) && !present(next) && !present(backup)) {
        return load::NoSave{};
    }
    const std::string stamp = stampOf(now);
    const auto setAsideQuietly = [&](const fs::path& path) -> std::optional<fs::path> {
        try {
            return moveAside(path, stamp);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };

    // When this is good the other two files are not even read.
    ReadResult current = read(save);
    if (current.ok()) {
        return load::Loaded{std::move(*current.file)};
    }
    if (current.tooNew) {
        return load::TooNew{*current.tooNew};
    }

    ReadResult pending = read(next);
    if (pending.tooNew) {
        return load::TooNew{*pending.tooNew};
    }
    // Preferred to the backup because write completes this file before it shifts save.json, so it
    // holds the later save.
    if (pending.ok()) {
        if (present(save)) {
            setAsideQuietly(save);
        }
        // Asked again because setting aside may have failed; renaming then would destroy the
        // damaged save.json. The save is returned as loaded even if this promotion fails.
        if (!present(save)) {
            try {
                replace(next, save);
            } catch (const std::exception&) {
            }
        }
        return load::Loaded{std::move(*pending.file)};
    }

    ReadResult previous = read(backup);
    if (previous.tooNew) {
        return load::TooNew{*previous.tooNew};
    }
    if (previous.ok()) {
        if (present(save)) {
            setAsideQuietly(save);
        }
        // The backup stays where it is and save.json is not recreated; the next write does that.
        return load::RecoveredFromBackup{std::move(*previous.file)};
    }

    // No file is usable or newer at this point. Only files that were really moved are listed; one
    // that could not be moved stays under its old name.
    std::vector<fs::path> keptAs;
    for (const fs::path& path : {save, next, backup}) {
        if (present(path)) {
            if (auto moved = setAsideQuietly(path)) {
                keptAs.push_back(std::move(*moved));
            }
        }
    }
    return load::StartedFresh{std::move(keptAs)};
}

// Missing, damaged and newer saves all give an empty result here.
std::optional<SaveFile> SaveStore::peek() const {
    return read(directory_ / saveName).file;
}

}  // namespace kestrovan
