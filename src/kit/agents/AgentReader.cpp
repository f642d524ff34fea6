#include "kit/agents/AgentReader.h"

#include "core/FileDescriptor.h"
#include "core/Saturating.h"
#include "kit/agents/LogTimestamp.h"
#include "kit/agents/MarkerSearch.h"
#include "kit/agents/TranscriptJson.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>

namespace kestrovan {

namespace {

// Folder levels below a search folder that are looked into; transcripts sit
// a few levels deep, and the limit keeps the open folders of a walk bounded.
constexpr int maxFolderDepth = 32;

std::chrono::system_clock::time_point modificationOf(const struct stat& info) {
    return instantFromUnix(static_cast<std::int64_t>(info.st_mtim.tv_sec),
                           static_cast<std::int64_t>(info.st_mtim.tv_nsec));
}

class FolderWalk {
public:
    FolderWalk(const AgentReader& reader, std::vector<LogFile>& found) : reader_(reader), found_(found) {}

    // Lists the tree of the open folder `fd`, whose relative name is
    // `relative` and whose path is `path`.
    void walk(FileDescriptor fd, const std::string& relative, const std::string& path, int depth) {
        DIR* folder = ::fdopendir(fd.get());
        if (folder == nullptr) {
            return;
        }
        fd.release();  // the folder stream closes it now
        std::unique_ptr<DIR, int (*)(DIR*)> closer(folder, ::closedir);
        const int folderFd = ::dirfd(folder);
        while (true) {
            errno = 0;
            const dirent* entry = ::readdir(folder);
            if (entry == nullptr) {
                break;  // the end, or an error: the rest of this folder is left out
            }
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..") {
                continue;
            }
            struct stat info {};
            if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            std::string childRelative = relative + "/" + std::string(name);
            std::string childPath = path + "/" + std::string(name);
            if (reader_.isLogFile(childRelative)) {
                found_.push_back(LogFile{childRelative, childPath, S_ISREG(info.st_mode), modificationOf(info),
                                         static_cast<std::uint64_t>(info.st_size),
                                         static_cast<std::uint64_t>(info.st_ino),
                                         static_cast<std::uint64_t>(info.st_dev)});
            }
            if (S_ISDIR(info.st_mode) && depth < maxFolderDepth) {
                FileDescriptor child(
                    ::openat(folderFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
                if (child.get() >= 0) {
                    walk(std::move(child), childRelative, childPath, depth + 1);
                }
            }
        }
    }

private:
    const AgentReader& reader_;
    std::vector<LogFile>& found_;
};

// A growable byte buffer that always keeps AgentReader::linePadding readable
// bytes after its content, and never initialises what it is about to overwrite.
class LineBuffer {
public:
    char* data() { return data_.get(); }
    std::size_t size() const { return size_; }

    // Room for `count` more bytes; returns where they go.
    char* reserveMore(std::size_t count) {
        const std::size_t needed = size_ + count + AgentReader::linePadding;
        if (needed > capacity_) {
            // Doubling, but not far beyond the longest line that is ever kept.
            constexpr std::size_t roomy = AgentReader::maxLineBytes + 2 * AgentReader::defaultChunkSize;
            const std::size_t capacity = std::max(needed, std::min(capacity_ * 2, roomy));
            auto grown = std::make_unique_for_overwrite<char[]>(capacity);
            if (size_ > 0) {
                std::memcpy(grown.get(), data_.get(), size_);
            }
            data_ = std::move(grown);
            capacity_ = capacity;
        }
        return data_.get() + size_;
    }
    void grow(std::size_t count) { size_ += count; }

    // Drops the first `count` bytes.
    void dropFront(std::size_t count) {
        if (count >= size_) {
            size_ = 0;
            return;
        }
        std::memmove(data_.get(), data_.get() + count, size_ - count);
        size_ -= count;
    }
    void clear() { size_ = 0; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// A copy of a line followed by zeroed padding, for parsing lines that come
// from outside a LineBuffer. It lasts until the next call on the same thread.
std::string_view padded(std::string_view line) {
    thread_local std::string scratch;
    scratch.assign(line);
    scratch.append(AgentReader::linePadding, '\0');
    return std::string_view(scratch.data(), line.size());
}

}  // namespace

LineResult AgentReader::parse(std::string_view line, const LineContext& context) const {
    return parsePadded(padded(line), context);
}

bool AgentReader::validate(const std::filesystem::path& root) const {
    struct stat info {};
    const std::filesystem::path folder = root / std::string(requiredSubfolder());
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<LogFile> AgentReader::logFiles(const std::filesystem::path& root) const {
    std::vector<LogFile> found;
    FolderWalk walk(*this, found);
    for (const std::string_view name : searchFolders()) {
        // The search folder itself may be a symbolic link to a folder; nothing
        // below it is followed.
        const std::string path = (root / std::string(name)).string();
        FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
        if (fd.get() < 0) {
            continue;
        }
        walk.walk(std::move(fd), std::string(name), path, 0);
    }
    return found;
}

ReadOutcome AgentReader::read(const std::filesystem::path& root, ReadState& state,
                              std::chrono::system_clock::time_point now, const Calendar& calendar) const {
    return read(root, state, now, calendar, defaultChunkSize);
}

ReadOutcome AgentReader::read(const std::filesystem::path& root, ReadState& state,
                              std::chrono::system_clock::time_point now, const Calendar& calendar,
                              std::int64_t chunkSize) const {
    if (!validate(root)) {
        throw AgentReaderFailure(AgentReaderError::folderMissing);
    }
    state.startDay(ReadState::dayOf(now, calendar));
    const CalendarDay today = calendar.dayOf(now);

    std::set<std::string> seen;
    for (const LogFile& file : logFiles(root)) {
        if (!file.isRegularFile || calendar.dayOf(file.modified) != today) {
            continue;
        }
        std::string key = ReadState::key(file.relativeName);
        seen.insert(key);

        std::uint64_t start = 0;
        if (const auto stored = state.cursors.find(key); stored != state.cursors.end()) {
            const ReadState::Cursor& cursor = stored->second;
            if (cursor.fileNumber == file.fileNumber) {
                const auto drift = cursor.modified > file.modified ? cursor.modified - file.modified
                                                                   : file.modified - cursor.modified;
                if (cursor.size == file.size && drift < std::chrono::seconds(1) && !cursor.heldBack) {
                    continue;  // unchanged since the last pass
                }
                start = file.size < cursor.offset ? 0 : cursor.offset;
            }
        }
        const auto [next, held] = readLines(file, start, file.size, chunkSize, state, now, calendar);
        state.cursors.insert_or_assign(std::move(key),
                                       ReadState::Cursor{file.fileNumber, file.size, file.modified, next, held});
    }
    std::erase_if(state.cursors, [&](const auto& entry) { return !seen.contains(entry.first); });
    transcript_json::releaseLargeBuffers();
    return state.looksUnrecognized() ? ReadOutcome::unrecognized : ReadOutcome::ok;
}

namespace {

// One pread at `offset`, tried again when a signal interrupts it.
ssize_t readAt(int fd, char* target, std::size_t count, std::uint64_t offset) {
    ssize_t read = 0;
    do {
        read = ::pread(fd, target, count, static_cast<off_t>(offset));
    } while (read < 0 && errno == EINTR);
    return read;
}

// Reads exactly `count` bytes at `offset`; false on an error or a short read.
bool readFully(int fd, char* target, std::size_t count, std::uint64_t offset) {
    while (count > 0) {
        const ssize_t read = readAt(fd, target, count, offset);
        if (read <= 0) {
            return false;
        }
        target += read;
        count -= static_cast<std::size_t>(read);
        offset += static_cast<std::uint64_t>(read);
    }
    return true;
}

// What the buffer holds of the line that is not finished yet.
enum class Unfinished {
    kept,      // all of it, from its first byte
    dropped,   // only its last few bytes: it was long and held no marker so far
    overlong,  // nothing: it is longer than the line limit and will be passed over
};

}  // namespace

std::pair<std::uint64_t, bool> AgentReader::readLines(const LogFile& file, std::uint64_t from, std::uint64_t to,
                                                      std::int64_t chunkSize, ReadState& state,
                                                      std::chrono::system_clock::time_point now,
                                                      const Calendar& calendar) const {
    if (from >= to) {
        return {from, false};
    }
    // Never block on a FIFO, never follow a link put in the file's place, and
    // read only the very regular file the listing found.
    const FileDescriptor fd(::open(file.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        return {from, false};
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_ino) != file.fileNumber ||
        static_cast<std::uint64_t>(info.st_dev) != file.device) {
        return {from, false};
    }

    // The file key is the same for every line; only the offset changes.
    LineContext context = LineContext::forFileName(file.path.filename().string(), 0);
    const CalendarDay today = calendar.dayOf(now);
    // At most maxLineBytes per read, so that only a line carried over from
    // earlier chunks can ever exceed the line limit.
    const std::size_t chunk =
        static_cast<std::size_t>(std::clamp<std::int64_t>(chunkSize, 1, static_cast<std::int64_t>(maxLineBytes)));
    // An unfinished line longer than this that holds no marker so far is not
    // kept; should a marker turn up later, its beginning is read again.
    const std::size_t keepAtMost = std::min<std::size_t>(chunk * 4, std::size_t{256} << 10);
    MarkerSearch search(markers());
    // Bytes kept of a dropped line, so that a marker cut by a chunk end is still found.
    const std::size_t overlap = search.longest() > 0 ? search.longest() - 1 : 0;

    LineBuffer buffer;
    std::uint64_t base = from;      // file offset of the buffer's first byte
    std::uint64_t consumed = from;  // start of the unfinished line: every byte before it is taken
    std::uint64_t position = from;  // next byte to read
    Unfinished unfinished = Unfinished::kept;
    bool unfinishedHasMarker = false;

    const auto passLine = [&](std::size_t afterNewline) {
        buffer.dropFront(afterNewline);
        base += afterNewline;
        consumed = base;
        unfinished = Unfinished::kept;
        unfinishedHasMarker = false;
    };
    // Nothing of the unfinished line is kept: it is over the line limit.
    const auto passOverlong = [&] {
        unfinished = Unfinished::overlong;
        buffer.clear();
        base = position;
    };
    // Only the last few bytes of the unfinished line are kept: it is long and
    // holds no marker so far.
    const auto keepOverlap = [&] {
        const std::size_t drop = buffer.size() - std::min(overlap, buffer.size());
        buffer.dropFront(drop);
        base += drop;
        unfinished = Unfinished::dropped;
    };

    while (position < to) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(to - position, chunk));
        const ssize_t count = readAt(fd.get(), buffer.reserveMore(want), want, position);
        if (count <= 0) {
            break;
        }
        position += static_cast<std::uint64_t>(count);
        std::size_t fresh = buffer.size();  // index of the first new byte
        buffer.grow(static_cast<std::size_t>(count));

        if (unfinished == Unfinished::overlong) {
            const char* data = buffer.data();
            const auto* newline = static_cast<const char*>(std::memchr(data + fresh, '\n', buffer.size() - fresh));
            if (newline == nullptr) {
                passOverlong();
                continue;
            }
            state.unknownLinesToday = saturatingAdd(state.unknownLinesToday, 1);
            passLine(static_cast<std::size_t>(newline - data) + 1);
            fresh = 0;
        } else if (unfinished == Unfinished::dropped) {
            const char* data = buffer.data();
            const auto* newline = static_cast<const char*>(std::memchr(data + fresh, '\n', buffer.size() - fresh));
            const std::size_t lineEnd = newline != nullptr ? static_cast<std::size_t>(newline - data) : buffer.size();
            if (base + lineEnd - consumed > maxLineBytes) {
                if (newline == nullptr) {
                    passOverlong();
                    continue;
                }
                state.unknownLinesToday = saturatingAdd(state.unknownLinesToday, 1);
                passLine(lineEnd + 1);
                fresh = 0;
            } else if (search.contains(data, lineEnd)) {
                // The line holds a marker after all: read its beginning again.
                const auto prefix = static_cast<std::size_t>(base - consumed);
                LineBuffer whole;
                char* into = whole.reserveMore(prefix + buffer.size());
                if (!readFully(fd.get(), into, prefix, consumed)) {
                    return {consumed, false};
                }
                std::memcpy(into + prefix, buffer.data(), buffer.size());
                whole.grow(prefix + buffer.size());
                fresh += prefix;
                buffer = std::move(whole);
                base = consumed;
                unfinished = Unfinished::kept;
                unfinishedHasMarker = true;
            } else if (newline == nullptr) {
                keepOverlap();
                continue;
            } else {
                passLine(lineEnd + 1);
                fresh = 0;
            }
        }

        // The buffer now starts at the first byte of the unfinished line.
        char* data = buffer.data();
        const auto* lastNewline = static_cast<const char*>(::memrchr(data + fresh, '\n', buffer.size() - fresh));
        if (lastNewline != nullptr) {
            const auto end = static_cast<std::size_t>(lastNewline - data);  // index of the last line feed
            std::size_t lineFrom = 0;
            const auto firstEnd = static_cast<std::size_t>(
                static_cast<const char*>(std::memchr(data + fresh, '\n', end + 1 - fresh)) - data);
            if (firstEnd > maxLineBytes) {
                state.unknownLinesToday = saturatingAdd(state.unknownLinesToday, 1);
                lineFrom = firstEnd + 1;
            }
            // Only lines holding a marker are looked at; the rest are passed by.
            search.reset(data, end);
            while (true) {
                const std::size_t hit = search.next(lineFrom);
                if (hit == MarkerSearch::none) {
                    break;
                }
                const auto* before = static_cast<const char*>(::memrchr(data + lineFrom, '\n', hit - lineFrom));
                const std::size_t lineStart = before != nullptr ? static_cast<std::size_t>(before - data) + 1 : lineFrom;
                const auto lineEnd = static_cast<std::size_t>(
                    static_cast<const char*>(std::memchr(data + hit, '\n', end + 1 - hit)) - data);
                std::size_t length = lineEnd - lineStart;
                if (length > 0 && data[lineEnd - 1] == '\r') {
                    --length;
                }
                context.offset = base + lineStart;
                if (!takeParsed(parsePadded(std::string_view(data + lineStart, length), context), state, now,
                                calendar, today)) {
                    return {base + lineStart, true};
                }
                lineFrom = lineEnd + 1;
            }
            passLine(end + 1);
        }

        if (buffer.size() > maxLineBytes) {
            passOverlong();
        } else if (!unfinishedHasMarker && buffer.size() > keepAtMost) {
            if (search.contains(buffer.data(), buffer.size())) {
                unfinishedHasMarker = true;
            } else {
                keepOverlap();
            }
        }
    }
    return {consumed, false};
}

bool AgentReader::take(std::string_view line, const LineContext& context, ReadState& state,
                       std::chrono::system_clock::time_point now, const Calendar& calendar) const {
    if (!MarkerSearch(markers()).contains(line.data(), line.size())) {
        return true;
    }
    return takeParsed(parsePadded(padded(line), context), state, now, calendar, calendar.dayOf(now));
}

bool AgentReader::takeParsed(const LineResult& result, ReadState& state, std::chrono::system_clock::time_point now,
                             const Calendar& calendar, const CalendarDay& today) const {
    const auto* parsed = std::get_if<LineResult::Record>(&result.value);
    if (parsed == nullptr) {
        if (std::holds_alternative<LineResult::Unknown>(result.value)) {
            state.unknownLinesToday = saturatingAdd(state.unknownLinesToday, 1);
        }
        return true;
    }
    const TokenRecord& record = parsed->record;
    // Counted on every reading, so a held-back line counts again when read again.
    state.recordsToday = saturatingAdd(state.recordsToday, 1);
    if (record.timestamp > now) {
        return record.timestamp - now > futureTolerance;
    }
    if (calendar.dayOf(record.timestamp) != today) {
        return true;
    }
    const std::int64_t value = std::max<std::int64_t>(record.output, 0);
    const auto previous = state.counted.find(record.id);
    if (previous != state.counted.end() && previous->second >= value) {
        return true;
    }
    const std::int64_t growth = previous != state.counted.end() ? saturatingSub(value, previous->second) : value;
    state.counted.insert_or_assign(record.id, value);
    if (growth > 0) {
        state.totalToday = saturatingAdd(state.totalToday, growth);
        if (!state.lastTokensAt || *state.lastTokensAt < record.timestamp) {
            state.lastTokensAt = record.timestamp;
        }
    }
    return true;
}

}  // namespace kestrovan
