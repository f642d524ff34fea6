/*
 * Wraps the system's file calls so that replacing, reading and moving files have clear outcomes on
 * failure. Both writers share one path: clear old leftovers, fill a temporary file beside the
 * target, flush it, close it, rename it and flush the folder. The temporary must be in the same
 * folder because a rename cannot cross file systems. System failures are returned as error codes
 * taken from errno.
 */
#include "base/AtomicFile.h"

#include "base/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace kestrovan {

namespace {

// Call this straight after the failed call, before another one can change errno.
std::error_code lastError() {
    return {errno, std::generic_category()};
}

std::error_code writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // A write may accept only part of the bytes, so the loop drops what was taken and offers
        // the rest. An interrupted call is simply repeated.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::filesystem::path parentOf(const std::filesystem::path& path) {
    auto parent = path.parent_path();
    // A bare file name has an empty parent, which could not be opened as a folder.
    return parent.empty() ? std::filesystem::path(".") : parent;
}

// Temporary files of writes that a crash interrupted: "<name>.tmp-<pid>-<n>"
// beside `path`, left by a process that no longer runs.
void removeAbandonedTemporaries(const std::filesystem::path& path) {
    const std::string prefix = path.filename().string() + ".tmp-";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(parentOf(path), error)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        // For "save.tmp-41-0" the number read is 41 and must be followed by a dash. Zero and
        // negative values are refused because kill would treat them as process groups, and our own
        // number may belong to a write still under way.
        if (end == name.c_str() + prefix.size() || *end != '-' || pid <= 0 || pid == ::getpid()) {
            continue;
        }
        // Signal 0 only asks whether the process exists. Any error other than ESRCH, such as a
        // lack of permission, leaves the file alone.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            ::unlink(entry.path().c_str());
        }
    }
}

}  // namespace

std::error_code syncDirectory(const std::filesystem::path& directory) {
    FileDescriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) {
        return lastError();
    }
    // EINVAL is accepted because some file systems cannot flush a folder.
    if (::fsync(fd.get()) != 0 && errno != EINVAL) {
        return lastError();
    }
    return {};
}

std::error_code writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, unsigned permissions) {
    return writeFileAtomicallyInPieces(
        path, [bytes](const PutPiece& put) { put(bytes); }, permissions);
}

std::error_code writeFileAtomicallyInPieces(const std::filesystem::path& path,
                                            const std::function<void(const PutPiece& put)>& write,
                                            unsigned permissions) {
    // Together with the process number this gives simultaneous writes in one process different
    // temporary names. O_EXCL makes the open fail if the name is taken anyway.
    static std::atomic<unsigned> counter{0};
    removeAbandonedTemporaries(path);
    std::filesystem::path temporary = path;
    temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));

    FileDescriptor fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(permissions & 07777)));
    if (fd.get() < 0) {
        return lastError();
    }
    std::error_code error;
    try {
        write([&](std::string_view piece) {
            // After a failure the remaining pieces are ignored. The callback is not told and runs
            // to its end, and the first error is returned afterwards.
            if (!error) {
                error = writeAll(fd.get(), piece);
            }
        });
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file. Calling release hands over the descriptor so that it is not closed twice.
    if (!error && ::fsync(fd.get()) != 0) {
        error = lastError();
    }
    if (!error && ::close(fd.release()) != 0) {
        error = lastError();
    }
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = lastError();
    }
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    // An error from this step comes after the rename, so the new contents are already in place.
    return syncDirectory(parentOf(path));
}

std::error_code readFileLimited(const std::filesystem::path& path, std::size_t maxBytes, std::string& out) {
    out.clear();
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer; the type check below then
    // rejects it.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        return lastError();
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return lastError();
    }
    if (!S_ISREG(info.st_mode)) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        return std::make_error_code(std::errc::file_too_large);
    }
    out.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            out.clear();
            return lastError();
        }
        if (got == 0) {
            break;
        }
        // The file may grow after its size was read, so the limit is tested again for each block.
        // With a limit of 100 and 90 bytes held, a block of 20 clears the output and fails.
        if (out.size() + static_cast<std::size_t>(got) > maxBytes) {
            out.clear();
            return std::make_error_code(std::errc::file_too_large);
        }
        out.append(buffer, static_cast<std::size_t>(got));
    }
    return {};
}

std::error_code renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) {
            return lastError();
        }
        // A file system without the flag: a hard link cannot replace either.
        if (::link(from.c_str(), to.c_str()) != 0) {
            return lastError();
        }
        // If this fails, the file remains under both names and the caller gets the error.
        if (::unlink(from.c_str()) != 0) {
            return lastError();
        }
    }
    return syncDirectory(parentOf(to));
}

}  // namespace kestrovan
