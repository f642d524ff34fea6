#include "agents/AgentReader.h"

#include "agents/LargePages.h"
#include "agents/LogTimestamp.h"
#include "agents/MarkerSearch.h"
#include "agents/TranscriptJson.h"
#include "base/FileDescriptor.h"
#include "base/Saturating.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

namespace kestrovan {

static_assert(LineReducer::padding >= AgentReader::linePadding);

namespace {

// Folder levels below a search folder that are looked into; transcripts sit
// a few levels deep, and the limit keeps the open folders of a walk bounded.
constexpr int maxFolderDepth = 32;

std::chrono::system_clock::time_point modificationOf(const struct stat& info) {
    return instantFromUnix(static_cast<std::int64_t>(info.st_mtim.tv_sec),
                           static_cast<std::int64_t>(info.st_mtim.tv_nsec));
}

// Lists the items below a search folder whose relative names the reader
// accepts, handing each to a visitor as it is found (nothing of the listing
// is kept): its relative name, its path and what fstatat learned of it. In
// name order, each folder's names are held and sorted before any is handed on.
class FolderWalk {
public:
    using Visit = std::function<void(std::string_view relative, const std::string& path, const struct stat& info)>;

    FolderWalk(const AgentReader& reader, Visit visit, bool inNameOrder = false)
        : reader_(reader), visit_(std::move(visit)), inNameOrder_(inNameOrder) {}

    // Lists the tree of the open folder `fd`, whose relative name is
    // `relative` and whose path is `path`.
    void walk(FileDescriptor fd, const std::string& relative, const std::string& path, int depth) {
        DIR* folder = ::fdopendir(fd.get());
        if (folder == nullptr) {
            return;
        }
        fd.release();  // the folder stream closes it now
        std::unique_ptr<DIR, int (*)(DIR*)> closer(folder, ::closedir);
        Entry entry{::dirfd(folder), relative, path, depth, {}, {}};
        std::vector<std::string> names;
        while (true) {
            errno = 0;
            const dirent* listed = ::readdir(folder);
            if (listed == nullptr) {
                break;  // the end, or an error: the rest of this folder is left out
            }
            const std::string_view name(listed->d_name);
            if (name == "." || name == "..") {
                continue;
            }
            if (inNameOrder_) {
                names.emplace_back(name);
            } else {
                visit(entry, listed->d_name);
            }
        }
        std::ranges::sort(names);
        for (const std::string& name : names) {
            visit(entry, name.c_str());
        }
    }

    // Every search folder of the reader under `root`, in order.
    void walkAll(const std::filesystem::path& root) {
        for (const std::string_view name : reader_.searchFolders()) {
            // The search folder itself may be a symbolic link to a folder; nothing
            // below it is followed.
            const std::string path = (root / std::string(name)).string();
            FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
            if (fd.get() < 0) {
                continue;
            }
            walk(std::move(fd), std::string(name), path, 0);
        }
    }

private:
    // An item of the folder being listed, and the names built for it.
    struct Entry {
        int folderFd;
        const std::string& relative;
        const std::string& path;
        int depth;
        std::string childRelative;
        std::string childPath;
    };

    // Hands the item `name` of the folder to the visitor when the reader
    // accepts it, and walks it when it is a folder.
    void visit(Entry& entry, const char* name) {
        struct stat info {};
        if (::fstatat(entry.folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            return;
        }
        entry.childRelative.assign(entry.relative).append("/").append(name);
        entry.childPath.assign(entry.path).append("/").append(name);
        if (reader_.isLogFile(entry.childRelative)) {
            visit_(entry.childRelative, entry.childPath, info);
        }
        if (S_ISDIR(info.st_mode) && entry.depth < maxFolderDepth) {
            FileDescriptor child(
                ::openat(entry.folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (child.get() >= 0) {
                walk(std::move(child), entry.childRelative, entry.childPath, entry.depth + 1);
            }
        }
    }

    const AgentReader& reader_;
    Visit visit_;
    const bool inNameOrder_;
};

// Memory taken from the system directly and given back whole when freed. The
// buffers of a pass are large and short-lived, and live on many threads: from
// the allocator they would stay with the heap of each thread, and teach it to
// keep blocks that large from then on.
struct Unmap {
    std::size_t bytes = 0;
    void operator()(char* data) const { ::munmap(data, bytes); }
};
using MappedBytes = std::unique_ptr<char, Unmap>;

// Storage of at least `bytes`, its pages in place, with room to grow into up
// to `room` bytes. Storage of a large page or more is whole large pages
// (LargePages.h), and the room behind it is taken only as it is put in place.
MappedBytes mapBytes(std::size_t bytes, std::size_t room) {
    if (bytes < large_pages::size) {
        void* data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (data == MAP_FAILED) {
            throw std::bad_alloc();
        }
        return MappedBytes(static_cast<char*>(data), Unmap{bytes});
    }
    const std::size_t size = large_pages::roundUp(std::max(bytes, room));
    char* const data = large_pages::map(size);
    large_pages::populate(data, large_pages::roundUp(bytes));
    return MappedBytes(data, Unmap{size});
}

// A growable byte buffer that always keeps AgentReader::linePadding readable
// bytes after its content, and never initialises what it is about to overwrite.
// Bytes dropped at the front are not moved away one by one: what is left is
// moved to the front only when the end of the buffer is reached.
class LineBuffer {
public:
    char* data() { return data_.get() + begin_; }
    std::size_t size() const { return size_; }

    // Room for `count` more bytes; returns where they go.
    char* reserveMore(std::size_t count) {
        const std::size_t needed = size_ + count + AgentReader::linePadding;
        if (begin_ + needed > capacity_) {
            if (needed <= capacity_) {
                std::memmove(data_.get(), data_.get() + begin_, size_);
            } else {
                // Doubling and room for a few reads, but not far beyond the
                // longest line that is ever kept.
                constexpr std::size_t roomy = AgentReader::maxHeldLineBytes + 2 * AgentReader::defaultChunkSize;
                const std::size_t capacity = std::max(needed, std::min(std::max(capacity_ * 2, 4 * count), roomy));
                if (capacity_ >= large_pages::size && large_pages::roundUp(capacity) <= data_.get_deleter().bytes) {
                    // Into the room behind: nothing moves but the content to the front.
                    std::memmove(data_.get(), data_.get() + begin_, size_);
                    large_pages::populate(data_.get() + capacity_, large_pages::roundUp(capacity) - capacity_);
                    capacity_ = large_pages::roundUp(capacity);
                } else {
                    MappedBytes grown = mapBytes(capacity, roomy);
                    if (size_ > 0) {
                        std::memcpy(grown.get(), data_.get() + begin_, size_);
                    }
                    capacity_ = std::min(grown.get_deleter().bytes,
                                         capacity < large_pages::size ? capacity : large_pages::roundUp(capacity));
                    data_ = std::move(grown);
                }
            }
            begin_ = 0;
        }
        return data_.get() + begin_ + size_;
    }
    void grow(std::size_t count) { size_ += count; }

    // Drops the first `count` bytes. A short rest goes to the front at once,
    // so that a long line that follows finds the whole buffer before it and
    // is not moved along as it grows.
    void dropFront(std::size_t count) {
        if (count >= size_) {
            clear();
            return;
        }
        begin_ += count;
        size_ -= count;
        if (size_ <= shortRest) {
            std::memmove(data_.get(), data_.get() + begin_, size_);
            begin_ = 0;
        }
    }
    void clear() {
        begin_ = 0;
        size_ = 0;
    }
    std::size_t capacity() const { return capacity_; }

    // Gives the memory back.
    void release() {
        clear();
        data_.reset();
        capacity_ = 0;
    }

private:
    static constexpr std::size_t shortRest = std::size_t{16} << 10;

    MappedBytes data_;
    std::size_t begin_ = 0;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// The buffer of the files this thread reads, kept from one file to the next.
LineBuffer& threadLineBuffer() {
    thread_local LineBuffer buffer;
    return buffer;
}

// Passes read together keep their threads' buffers from one pass to the
// next, so that the second pass writes into pages the first put in place
// rather than fresh ones; they are given back once the passes are over.
thread_local int buffersKept = 0;

void releaseBuffers() {
    threadLineBuffer().release();
    transcript_json::releaseLargeBuffers();
}

// Gives a pass's buffers back, unless passes run together keep them.
void passBuffersDone() {
    if (buffersKept == 0) {
        releaseBuffers();
    }
}

// While it lives, this thread's passes keep their buffers.
class KeptBuffers {
public:
    KeptBuffers() { ++buffersKept; }
    ~KeptBuffers() {
        if (--buffersKept == 0) {
            releaseBuffers();
        }
    }
    KeptBuffers(const KeptBuffers&) = delete;
    KeptBuffers& operator=(const KeptBuffers&) = delete;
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
    FolderWalk(*this, [&](std::string_view relative, const std::string& path, const struct stat& info) {
        found.push_back(LogFile{std::string(relative), path, S_ISREG(info.st_mode), modificationOf(info),
                                static_cast<std::uint64_t>(info.st_size), static_cast<std::uint64_t>(info.st_ino),
                                static_cast<std::uint64_t>(info.st_dev)});
    }).walkAll(root);
    return found;
}

// Takes the result of each line that holds a marker, in file order.
class LineSink {
public:
    virtual ~LineSink() = default;
    virtual void take(LineResult&& result) = 0;
};

namespace {

// Whether reading a file must stop at this line until its record's time has come.
bool waitsForItsTime(const LineResult& result, std::chrono::system_clock::time_point now) {
    const auto* parsed = std::get_if<LineResult::Record>(&result.value);
    return parsed != nullptr && parsed->record.timestamp > now &&
           parsed->record.timestamp - now <= AgentReader::futureTolerance;
}

// Folds every line straight into the state.
class FoldingSink final : public LineSink {
public:
    using Fold = std::function<void(const LineResult&)>;
    explicit FoldingSink(Fold fold) : fold_(std::move(fold)) {}
    void take(LineResult&& result) override { fold_(result); }

private:
    Fold fold_;
};

// Whether any marker occurs in a line that goes by in pieces.
class StreamedMarker {
public:
    explicit StreamedMarker(const MarkerSearch& search) : search_(search) {}

    void reset() {
        found_ = false;
        tail_.clear();
    }
    void feed(const char* data, std::size_t size) {
        if (found_ || size == 0) {
            return;
        }
        const std::size_t overlap = search_.longest() > 0 ? search_.longest() - 1 : 0;
        // A marker cut by the end of the last piece.
        std::string joint = tail_;
        joint.append(data, std::min(size, overlap));
        found_ = search_.contains(joint.data(), joint.size()) || search_.contains(data, size);
        // Keep the last bytes seen, for the next piece.
        if (size >= overlap) {
            tail_.assign(data + size - overlap, overlap);
        } else {
            tail_.append(data, size);
            tail_.erase(0, tail_.size() - std::min(tail_.size(), overlap));
        }
    }
    bool found() const { return found_; }
    // A marker was found before the line went by in pieces.
    void setFound() { found_ = true; }

private:
    const MarkerSearch& search_;
    std::string tail_;
    bool found_ = false;
};

}  // namespace

ReadOutcome AgentReader::read(const std::filesystem::path& root, ReadState& state,
                              std::chrono::system_clock::time_point now, const Calendar& calendar) const {
    return read(root, state, now, calendar, Options{});
}

ReadOutcome AgentReader::read(const std::filesystem::path& root, ReadState& state,
                              std::chrono::system_clock::time_point now, const Calendar& calendar,
                              std::int64_t chunkSize) const {
    Options options;
    options.chunkSize = chunkSize;
    return read(root, state, now, calendar, options);
}

namespace {

// One file of today to read in a pass, from `start`: only what reading it
// needs, so that a pass over tens of thousands of files holds little.
struct FileJob {
    std::string path;
    std::string key;
    std::uint64_t fileNumber = 0;
    std::uint64_t device = 0;
    std::uint64_t size = 0;
    std::chrono::system_clock::time_point modified{};
    std::uint64_t start = 0;
};

// Where reading a file starts, or nothing when it is unchanged since the last pass.
std::optional<std::uint64_t> startOf(const ReadState& state, const FileJob& file) {
    const ReadState::Cursor* stored = state.cursors.find(file.key);
    if (stored == nullptr) {
        return 0;
    }
    const ReadState::Cursor& cursor = *stored;
    if (cursor.fileNumber != file.fileNumber) {
        return 0;  // replaced
    }
    const auto drift =
        cursor.modified > file.modified ? cursor.modified - file.modified : file.modified - cursor.modified;
    if (cursor.size == file.size && drift < std::chrono::seconds(1) && !cursor.heldBack) {
        return std::nullopt;
    }
    return file.size < cursor.offset ? 0 : cursor.offset;
}

// A file's cursor after reading it up to `next`.
ReadState::Cursor cursorAfter(const FileJob& job, std::uint64_t next, bool held) {
    return ReadState::Cursor{job.fileNumber, job.size, job.modified, next, held};
}

// A key as fixed bytes, for the set of the files a pass has seen.
using KeyText = std::array<char, 32>;

KeyText keyText(std::string_view key) {
    KeyText text{};
    std::copy_n(key.begin(), std::min(key.size(), text.size()), text.begin());
    return text;
}

// Below this many bytes to read, a pass reads on the calling thread alone.
constexpr std::uint64_t threadedFromBytes = std::uint64_t{8} << 20;

}  // namespace

unsigned AgentReader::usableProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// Line results one file may hold while earlier files are still being read;
// beyond them its reading waits for its turn to fold.
constexpr std::size_t heldResultsPerFile = 1 << 16;

}  // namespace

// Reads the files on several threads and folds their lines into the state in
// the files' order: a file's results wait until every earlier file is
// folded, and the file whose turn it is folds its lines straight away.
class ParallelRead {
public:
    ParallelRead(const AgentReader& reader, std::vector<FileJob>& jobs, ReadState& state,
                 std::chrono::system_clock::time_point now, const Calendar& calendar, std::int64_t chunkSize)
        : reader_(reader),
          jobs_(jobs),
          state_(state),
          now_(now),
          calendar_(calendar),
          today_(calendar.dayOf(now)),
          chunkSize_(chunkSize),
          done_(jobs.size()) {}

    // Reads on `threads` threads, the calling one among them, and on those
    // the crew lends while this run has files no thread has begun.
    ReadStats run(unsigned threads, ReadCrew* crew);

    // Whether a file is left that no thread has begun.
    bool hasFilesLeft() const { return next_.load() < jobs_.size() && !stopped_.load(); }

    // A thread of another pass reads files of this run until none is left.
    void help() {
        if (work() > 0) {
            helpers_.fetch_add(1);
        }
    }

private:
    struct Stopped {};  // another thread failed

    struct Finished {
        std::vector<LineResult> results;
        std::uint64_t next = 0;
        bool held = false;
    };

    class Sink final : public LineSink {
    public:
        Sink(ParallelRead& owner, std::size_t index) : owner_(owner), index_(index) {}
        void take(LineResult&& result) override {
            if (direct_) {
                owner_.fold(result);
                return;
            }
            if (std::holds_alternative<LineResult::Other>(result.value)) {
                return;  // changes nothing
            }
            results.push_back(std::move(result));
            if (results.size() >= heldResultsPerFile) {
                owner_.waitForTurn(index_);
                for (const LineResult& held : results) {
                    owner_.fold(held);
                }
                results.clear();
                direct_ = true;
            }
        }
        std::vector<LineResult> results;

    private:
        ParallelRead& owner_;
        std::size_t index_;
        bool direct_ = false;
    };

    void fold(const LineResult& result) { AgentReader::takeParsed(result, state_, now_, calendar_, today_); }

    // Reads files no thread has begun until none is left; returns how many it began.
    std::size_t work() {
        ReadStats mine;
        std::size_t begun = 0;
        try {
            while (true) {
                const std::size_t index = next_.fetch_add(1);
                if (index >= jobs_.size() || stopped_.load()) {
                    break;
                }
                ++begun;
                const FileJob& job = jobs_[index];
                Sink sink(*this, index);
                const auto [next, held] = reader_.scan(job.path, job.fileNumber, job.device, job.start, job.size,
                                                       chunkSize_, now_, sink, mine);
                publish(index, Finished{std::move(sink.results), next, held});
            }
        } catch (const Stopped&) {
        } catch (...) {
            const std::lock_guard lock(mutex_);
            if (!failure_) {
                failure_ = std::current_exception();
            }
            stopped_ = true;
            turn_.notify_all();
        }
        const std::lock_guard lock(mutex_);
        stats_.bytesRead += mine.bytesRead;
        stats_.heldBytes = std::max(stats_.heldBytes, mine.heldBytes);
        return begun;
    }

    void waitForTurn(std::size_t index) {
        std::unique_lock lock(mutex_);
        turn_.wait(lock, [&] { return head_ == index || stopped_.load(); });
        if (head_ != index) {
            throw Stopped{};
        }
    }

    // Hands in a file's results. Files fold in order, one thread at a time
    // and outside the lock: the thread that finds the next file's results
    // waiting folds them, and whatever arrives meanwhile, while the others
    // go on reading.
    void publish(std::size_t index, Finished finished) {
        std::unique_lock lock(mutex_);
        done_[index] = std::move(finished);
        if (folding_) {
            return;  // the folding thread takes it when its turn comes
        }
        folding_ = true;
        while (head_ < jobs_.size() && done_[head_] && !stopped_.load()) {
            const Finished ready = std::move(*done_[head_]);
            done_[head_].reset();
            const FileJob& job = jobs_[head_];
            lock.unlock();
            for (const LineResult& result : ready.results) {
                fold(result);
            }
            state_.cursors.insert_or_assign(job.key, cursorAfter(job, ready.next, ready.held));
            lock.lock();
            ++head_;
            turn_.notify_all();
        }
        folding_ = false;
    }

    const AgentReader& reader_;
    std::vector<FileJob>& jobs_;
    ReadState& state_;
    const std::chrono::system_clock::time_point now_;
    const Calendar& calendar_;
    const CalendarDay today_;
    const std::int64_t chunkSize_;

    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stopped_{false};
    std::atomic<unsigned> helpers_{0};
    std::mutex mutex_;
    std::condition_variable turn_;
    std::size_t head_ = 0;  // the first file not folded yet
    bool folding_ = false;  // a thread is folding files' results
    std::vector<std::optional<Finished>> done_;
    std::exception_ptr failure_;
    ReadStats stats_;
};

// Passes read together lend each other their threads: the thread of a pass
// that is over reads files of the passes still going, so that no processor
// idles while one agent has more to read than another. Which thread reads a
// file never changes what a pass makes of it.
class ReadCrew {
public:
    explicit ReadCrew(std::size_t passes) : going_(passes) {}

    // While a run is open, the crew's idle threads may read its files.
    void open(ParallelRead& run) {
        const std::lock_guard lock(mutex_);
        runs_.push_back(Run{&run});
        changed_.notify_all();
    }
    // No thread enters the run any more; returns once the last one has left it.
    void close(ParallelRead& run) {
        std::unique_lock lock(mutex_);
        const auto entry = [&] { return std::ranges::find(runs_, &run, &Run::run); };
        entry()->closed = true;
        changed_.wait(lock, [&] { return entry()->inside == 0; });
        runs_.erase(entry());
    }
    // A pass is over. With `help`, its thread then reads files of the passes
    // still going until every pass is over; a pass run in turn before the
    // others have begun must not wait for them.
    void passOver(bool help) {
        std::unique_lock lock(mutex_);
        --going_;
        changed_.notify_all();
        while (help) {
            const auto open =
                std::ranges::find_if(runs_, [](const Run& r) { return !r.closed && r.run->hasFilesLeft(); });
            if (open != runs_.end()) {
                ParallelRead* const run = open->run;
                ++open->inside;
                lock.unlock();
                run->help();
                lock.lock();
                --std::ranges::find(runs_, run, &Run::run)->inside;
                changed_.notify_all();
            } else if (going_ == 0) {
                break;
            } else {
                changed_.wait(lock);
            }
        }
    }

private:
    struct Run {
        ParallelRead* run = nullptr;
        bool closed = false;
        unsigned inside = 0;  // threads of other passes reading its files
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Run> runs_;
    std::size_t going_;  // passes not over yet
};

ReadStats ParallelRead::run(unsigned threads, ReadCrew* crew) {
    // Open to the crew while it runs, and closed before it returns, whatever happens.
    struct Membership {
        ReadCrew* crew;
        ParallelRead& run;
        Membership(ReadCrew* c, ParallelRead& r) : crew(c), run(r) {
            if (crew != nullptr) {
                crew->open(run);
            }
        }
        ~Membership() {
            if (crew != nullptr) {
                crew->close(run);
            }
        }
        Membership(const Membership&) = delete;
        Membership& operator=(const Membership&) = delete;
    };
    std::vector<std::thread> workers;
    {
        const Membership membership(crew, *this);
        workers.reserve(threads - 1);
        for (unsigned i = 1; i < threads; ++i) {
            try {
                workers.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break;  // no more threads to be had: the ones there do the work
            }
        }
        work();
        for (std::thread& worker : workers) {
            worker.join();
        }
    }
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    stats_.threads = static_cast<unsigned>(workers.size()) + 1 + helpers_.load();
    return stats_;
}

ReadOutcome AgentReader::read(const std::filesystem::path& root, ReadState& state,
                              std::chrono::system_clock::time_point now, const Calendar& calendar,
                              const Options& options) const {
    if (!validate(root)) {
        throw AgentReaderFailure(AgentReaderError::folderMissing);
    }
    state.startDay(ReadState::dayOf(now, calendar));
    const CalendarDay today = calendar.dayOf(now);

    ReadStats stats;
    std::vector<KeyText> seen;  // the keys of today's files in the batches read so far
    std::vector<FileJob> jobs;
    std::set<KeyText> batchKeys;
    bool repeated = false;  // two files of the batch with one key: each must see the cursor the other left

    const auto readBatch = [&] {
        std::uint64_t toRead = 0;
        std::size_t filesToRead = 0;
        if (!repeated) {
            std::erase_if(jobs, [&](FileJob& job) {
                const auto start = startOf(state, job);
                job.start = start.value_or(0);
                return !start.has_value();
            });
            for (const FileJob& job : jobs) {
                toRead += job.size > job.start ? job.size - job.start : 0;
                filesToRead += job.size > job.start ? 1 : 0;
            }
        }
        unsigned threads = options.threads;
        if (threads == 0) {
            threads = toRead < threadedFromBytes     ? 1
                      : options.automaticThreads > 0 ? options.automaticThreads
                                                     : usableProcessors();
        }
        threads = static_cast<unsigned>(std::min<std::size_t>(threads, filesToRead));
        // Read together with other passes, a pass worth threads takes those
        // the others lend, even with a thread of its own only.
        const bool lent = options.crew != nullptr && filesToRead > 1 && toRead >= threadedFromBytes;

        if (threads > 1 || lent) {
            const ReadStats batch = ParallelRead(*this, jobs, state, now, calendar, options.chunkSize)
                                        .run(std::max(threads, 1u), options.crew);
            stats.bytesRead += batch.bytesRead;
            stats.heldBytes = std::max(stats.heldBytes, batch.heldBytes);
            stats.threads = std::max(stats.threads, batch.threads);
        } else {
            FoldingSink sink([&](const LineResult& result) { takeParsed(result, state, now, calendar, today); });
            for (FileJob& job : jobs) {
                if (repeated) {
                    const auto start = startOf(state, job);
                    if (!start) {
                        continue;
                    }
                    job.start = *start;
                }
                const auto [next, held] = scan(job.path, job.fileNumber, job.device, job.start, job.size,
                                               options.chunkSize, now, sink, stats);
                state.cursors.insert_or_assign(job.key, cursorAfter(job, next, held));
            }
        }
        seen.insert(seen.end(), batchKeys.begin(), batchKeys.end());
        batchKeys.clear();
        jobs.clear();
        repeated = false;
    };

    const auto listed = [&](std::string_view relative, const std::string& path, const struct stat& info) {
        if (!S_ISREG(info.st_mode) || calendar.dayOf(modificationOf(info)) != today) {
            return;
        }
        std::string key = ReadState::key(relative);
        // A key met in an earlier batch finds the cursor that batch left.
        repeated = !batchKeys.insert(keyText(key)).second || repeated;
        jobs.push_back(FileJob{path, std::move(key), static_cast<std::uint64_t>(info.st_ino),
                               static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_size),
                               modificationOf(info), 0});
        if (jobs.size() >= std::max<std::size_t>(options.filesPerBatch, 1)) {
            readBatch();
        }
    };
    FolderWalk(*this, listed, options.inNameOrder).walkAll(root);
    readBatch();

    std::sort(seen.begin(), seen.end());
    state.cursors.erase_if([&](std::string_view key, const ReadState::Cursor&) {
        return key.size() != KeyText().size() || !std::binary_search(seen.begin(), seen.end(), keyText(key));
    });
    seen = {};
    // What the state keeps until the next pass holds no room to grow into.
    state.cursors.shrink_to_fit();
    state.counted.shrink_to_fit();
    passBuffersDone();
    if (options.stats != nullptr) {
        *options.stats = stats;
    }
    return state.looksUnrecognized() ? ReadOutcome::unrecognized : ReadOutcome::ok;
}

void AgentReader::readTogether(std::span<Pass> passes, std::chrono::system_clock::time_point now,
                               const Calendar& calendar) {
    readTogether(passes, now, calendar, Options{});
}

void AgentReader::readTogether(std::span<Pass> passes, std::chrono::system_clock::time_point now,
                               const Calendar& calendar, const Options& options) {
    // Automatic threads: the processors are shared out among the passes, and
    // the threads of a pass that is over help the others.
    const unsigned processors = usableProcessors();
    const auto run = [&](Pass& pass, ReadCrew* crew, bool mayWait) {
        Options own = options;
        own.stats = &pass.stats;
        own.crew = crew;
        if (own.threads == 0) {
            own.automaticThreads = std::max<unsigned>(1, processors / static_cast<unsigned>(passes.size()));
        }
        try {
            pass.outcome = pass.reader->read(pass.root, *pass.state, now, calendar, own);
        } catch (const std::exception&) {
            pass.outcome.reset();
        }
        if (crew != nullptr) {
            crew->passOver(mayWait);
        }
    };
    const KeptBuffers kept;
    if (options.threads == 0 && processors == 1) {
        // On one processor the passes gain nothing from sharing it.
        for (Pass& pass : passes) {
            run(pass, nullptr, false);
        }
        return;
    }
    ReadCrew crew(passes.size());
    std::vector<std::thread> others;
    for (std::size_t i = 1; i < passes.size(); ++i) {
        try {
            others.emplace_back([&run, &pass = passes[i], &crew] {
                const KeptBuffers keptHere;
                run(pass, &crew, true);
            });
        } catch (const std::system_error&) {
            run(passes[i], &crew, false);  // no thread to be had: in turn
        }
    }
    if (!passes.empty()) {
        run(passes.front(), &crew, true);
    }
    for (std::thread& other : others) {
        other.join();
    }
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

// Lines at least this long are checked by a LineReducer rather than indexed whole.
constexpr std::size_t reducedFromBytes = std::size_t{64} << 10;
// An unfinished line of a JSON reader that has grown beyond this and holds a
// marker already is no longer held: the reducer takes the rest of its bytes as
// they are read, while they are still in the processor's cache. A line
// without a marker yet is held (up to maxHeldLineBytes), so that a long line
// that never shows one costs no more than the marker search.
constexpr std::size_t streamedFromBytes = std::size_t{256} << 10;
// The most a LineReducer keeps of a line: as much as any line held in memory
// (a held line is never cut short), and no more for a longer one.
constexpr std::size_t keptAtMost = 2 * AgentReader::maxHeldLineBytes;

// What is done with the line that is too long to hold.
enum class LongLine {
    none,      // no such line: the buffer holds the unfinished line from its first byte
    streamed,  // checked as it goes by, its kept members in a LineReducer
    skipped,   // passed over, to be counted as unknown
};

}  // namespace

std::pair<std::uint64_t, bool> AgentReader::readLines(const LogFile& file, std::uint64_t from, std::uint64_t to,
                                                      std::int64_t chunkSize, ReadState& state,
                                                      std::chrono::system_clock::time_point now,
                                                      const Calendar& calendar) const {
    const CalendarDay today = calendar.dayOf(now);
    FoldingSink sink([&](const LineResult& result) { takeParsed(result, state, now, calendar, today); });
    ReadStats stats;
    const auto next = scan(file.path.string(), file.fileNumber, file.device, from, to, chunkSize, now, sink, stats);
    passBuffersDone();
    return next;
}

std::pair<std::uint64_t, bool> AgentReader::scan(const std::string& path, std::uint64_t fileNumber,
                                                 std::uint64_t device, std::uint64_t from, std::uint64_t to,
                                                 std::int64_t chunkSize, std::chrono::system_clock::time_point now,
                                                 LineSink& sink, ReadStats& stats) const {
    if (from >= to) {
        return {from, false};
    }
    // Never block on a FIFO, never follow a link put in the file's place, and
    // read only the very regular file the listing found.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        return {from, false};
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_ino) != fileNumber || static_cast<std::uint64_t>(info.st_dev) != device) {
        return {from, false};
    }

    // The file key is the same for every line; only the offset changes.
    const std::size_t slash = path.rfind('/');
    LineContext context =
        LineContext::forFileName(slash == std::string::npos ? path : std::string_view(path).substr(slash + 1), 0);
    // At most maxHeldLineBytes per read, so that the buffer never holds much
    // more than one line of that length.
    const std::size_t chunk =
        static_cast<std::size_t>(std::clamp<std::int64_t>(chunkSize, 1, static_cast<std::int64_t>(maxHeldLineBytes)));
    MarkerSearch search(markers());
    const std::span<const LineMember> members = lineMembers();
    std::optional<LineReducer> reducer;
    StreamedMarker streamedMarker(search);

    LineBuffer& buffer = threadLineBuffer();
    buffer.clear();
    std::uint64_t base = from;      // file offset of the buffer's first byte
    std::uint64_t consumed = from;  // start of the unfinished line: every byte before it is taken
    std::uint64_t position = from;  // next byte to read
    LongLine longLine = LongLine::none;
    std::uint64_t held = 0;
    // Bytes of the unfinished line in the buffer searched for a marker in vain.
    std::size_t searchedTo = 0;
    const std::size_t overlap = search.longest() > 0 ? search.longest() - 1 : 0;
    const auto searchedFrom = [&] { return searchedTo > overlap ? searchedTo - overlap : 0; };

    const auto passLine = [&](std::size_t afterNewline) {
        buffer.dropFront(afterNewline);
        base += afterNewline;
        consumed = base;
        searchedTo = 0;
    };
    // Hands a line's result on; false when reading must stop in front of it.
    const auto deliver = [&](LineResult&& result) {
        const bool waits = waitsForItsTime(result, now);
        sink.take(std::move(result));
        return !waits;
    };
    // The reader's result for the line fed to the reducer.
    const auto finishReduced = [&] {
        return reducer->finish() == LineReducer::Outcome::reduced ? parsePadded(reducer->line(), context)
                                                                  : LineResult::unknown();
    };
    // A long line held in memory: checking it piecewise is quicker than
    // indexing all of it, and the reader's result is the same.
    const auto parseReduced = [&](std::string_view line) {
        if (!reducer) {
            reducer.emplace(members, keptAtMost);
        }
        reducer->reset();
        reducer->feed(line);
        held = std::max<std::uint64_t>(held, buffer.capacity() + reducer->heldBytes());
        return finishReduced();
    };
    const auto finish = [&](bool stopped) {
        stats.bytesRead += position - from;
        stats.heldBytes = std::max(stats.heldBytes, held);
        return std::pair<std::uint64_t, bool>{consumed, stopped};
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
        held = std::max<std::uint64_t>(held, buffer.capacity() + (reducer ? reducer->heldBytes() : 0));

        if (longLine != LongLine::none) {
            // The buffer holds only bytes that follow the long line's beginning.
            const char* data = buffer.data();
            const auto* newline = static_cast<const char*>(std::memchr(data, '\n', buffer.size()));
            const std::size_t end = newline != nullptr ? static_cast<std::size_t>(newline - data) : buffer.size();
            if (longLine == LongLine::streamed) {
                reducer->feed(std::string_view(data, end));
                streamedMarker.feed(data, end);
                held = std::max<std::uint64_t>(held, buffer.capacity() + reducer->heldBytes());
            }
            if (newline == nullptr) {
                buffer.clear();
                base = position;
                continue;
            }
            std::optional<LineResult> result;
            if (longLine == LongLine::skipped) {
                result = LineResult::unknown();
            } else if (streamedMarker.found()) {
                context.offset = consumed;
                result = finishReduced();
            }
            longLine = LongLine::none;
            if (result && !deliver(std::move(*result))) {
                return finish(true);
            }
            passLine(end + 1);
            fresh = 0;
        }

        // The buffer now starts at the first byte of the unfinished line.
        char* data = buffer.data();
        const auto* lastNewline = static_cast<const char*>(::memrchr(data + fresh, '\n', buffer.size() - fresh));
        if (lastNewline != nullptr) {
            const auto end = static_cast<std::size_t>(lastNewline - data);  // index of the last line feed
            std::size_t lineFrom = 0;
            if (members.empty()) {
                // A line of no JSON object that grew beyond the limit is passed over.
                const auto firstEnd = static_cast<std::size_t>(
                    static_cast<const char*>(std::memchr(data + fresh, '\n', end + 1 - fresh)) - data);
                if (firstEnd > maxHeldLineBytes) {
                    if (!deliver(LineResult::unknown())) {
                        return finish(true);
                    }
                    lineFrom = firstEnd + 1;
                }
            }
            // Only lines holding a marker are looked at; the rest are passed by.
            // The first line's bytes before `fresh` hold no line feed, and
            // those before `searchedTo` no marker.
            search.reset(data, end);
            std::size_t searchFrom = lineFrom == 0 ? searchedFrom() : lineFrom;
            while (true) {
                const std::size_t hit = search.next(searchFrom);
                if (hit == MarkerSearch::none) {
                    break;
                }
                const std::size_t after = std::max(lineFrom, std::min(fresh, hit));
                const auto* before = static_cast<const char*>(::memrchr(data + after, '\n', hit - after));
                const std::size_t lineStart =
                    before != nullptr ? static_cast<std::size_t>(before - data) + 1 : lineFrom;
                const auto lineEnd = static_cast<std::size_t>(
                    static_cast<const char*>(std::memchr(data + hit, '\n', end + 1 - hit)) - data);
                std::size_t length = lineEnd - lineStart;
                if (length > 0 && data[lineEnd - 1] == '\r') {
                    --length;
                }
                context.offset = base + lineStart;
                const std::string_view line(data + lineStart, length);
                if (!deliver(length >= reducedFromBytes && !members.empty() ? parseReduced(line)
                                                                            : parsePadded(line, context))) {
                    consumed = base + lineStart;
                    return finish(true);
                }
                lineFrom = lineEnd + 1;
                searchFrom = lineFrom;
            }
            passLine(end + 1);
        }

        bool streamNow = buffer.size() > maxHeldLineBytes;
        bool markerSeen = false;
        if (!streamNow && !members.empty() && buffer.size() > streamedFromBytes) {
            markerSeen = search.contains(buffer.data() + searchedFrom(), buffer.size() - searchedFrom());
            streamNow = markerSeen;
            searchedTo = buffer.size();
        }
        if (streamNow) {
            // The rest of the line is looked at as it goes by.
            if (members.empty()) {
                longLine = LongLine::skipped;
            } else {
                if (!reducer) {
                    reducer.emplace(members, keptAtMost);
                }
                reducer->reset();
                streamedMarker.reset();
                reducer->feed(std::string_view(buffer.data(), buffer.size()));
                if (markerSeen) {
                    streamedMarker.setFound();
                } else {
                    streamedMarker.feed(buffer.data() + searchedFrom(), buffer.size() - searchedFrom());
                }
                held = std::max<std::uint64_t>(held, buffer.capacity() + reducer->heldBytes());
                longLine = LongLine::streamed;
            }
            buffer.clear();
            base = position;
            searchedTo = 0;
        }
    }
    return finish(false);
}

bool AgentReader::take(std::string_view line, const LineContext& context, ReadState& state,
                       std::chrono::system_clock::time_point now, const Calendar& calendar) const {
    if (!MarkerSearch(markers()).contains(line.data(), line.size())) {
        return true;
    }
    return takeParsed(parsePadded(padded(line), context), state, now, calendar, calendar.dayOf(now));
}

bool AgentReader::takeParsed(const LineResult& result, ReadState& state, std::chrono::system_clock::time_point now,
                             const Calendar& calendar, const CalendarDay& today) {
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
    const auto [counted, isNew] = state.counted.try_emplace(record.id, value);
    if (!isNew && *counted >= value) {
        return true;
    }
    const std::int64_t growth = isNew ? value : saturatingSub(value, *counted);
    *counted = value;
    if (growth > 0) {
        state.totalToday = saturatingAdd(state.totalToday, growth);
        if (!state.lastTokensAt || *state.lastTokensAt < record.timestamp) {
            state.lastTokensAt = record.timestamp;
        }
    }
    return true;
}

}  // namespace kestrovan
