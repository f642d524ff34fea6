#pragma once

// The contract every transcript reader keeps, and the incremental reading
// pass they all share.
//
// A reader knows one agent's folder layout (`requiredSubfolder`,
// `searchFolders`, `isLogFile`), the byte markers that make a line worth
// parsing, and how one such line becomes a token record (`parse`). The pass
// (`read`) lists the transcripts under the granted folder, reads the new
// complete lines of today's files from per-file cursors, and folds their
// records into the agent's ReadState, counting each record id's growth once.
//
// Files are opened read-only without following a symbolic link and without
// blocking, and must be the very regular file the listing found; nothing is
// ever written below the granted folder.

#include "agents/AgentReaderError.h"
#include "agents/Calendar.h"
#include "agents/LineContext.h"
#include "agents/LineReducer.h"
#include "agents/LineResult.h"
#include "agents/ReadOutcome.h"
#include "agents/ReadState.h"
#include "agents/TokenRecord.h"
#include "core/Identifiers.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrovan {

// One item found below a search folder, with what the listing learned of it
// (the item itself, never the target of a symbolic link).
struct LogFile {
    std::string relativeName;    // search folder, "/", the path below it
    std::filesystem::path path;  // where it is
    bool isRegularFile = false;
    std::chrono::system_clock::time_point modified{};
    std::uint64_t size = 0;
    std::uint64_t fileNumber = 0;
    std::uint64_t device = 0;

    friend bool operator==(const LogFile&, const LogFile&) = default;
};

// What one pass did, for measuring it.
struct ReadStats {
    std::uint64_t bytesRead = 0;  // bytes read from transcript files
    std::uint64_t heldBytes = 0;  // the most memory one file's reading held at once for its lines
    unsigned threads = 1;         // threads that read files
};

class LineSink;
class ReadCrew;

class AgentReader {
public:
    // Bytes read from a file at a time.
    static constexpr std::int64_t defaultChunkSize = 512 << 10;
    // A line longer than this is not held in memory: the reader checks it as
    // it streams by and keeps only the members it reads (`lineMembers`).
    static constexpr std::uint64_t maxHeldLineBytes = std::uint64_t{16} << 20;
    // Records stamped up to this far ahead of now wait for their time; later
    // ones are ignored.
    static constexpr std::chrono::seconds futureTolerance{600};
    // Readable bytes that follow every line handed to parsePadded.
    static constexpr std::size_t linePadding = 64;

    struct Options {
        std::int64_t chunkSize = defaultChunkSize;
        // Threads that read files at once; 0: as many as help, one for each
        // processor this process may run on. The result is the same whatever
        // the number.
        unsigned threads = 0;
        // With `threads` 0: the threads that help, when not all the processors
        // are this pass's to use; 0: one for each.
        unsigned automaticThreads = 0;
        ReadStats* stats = nullptr;  // filled in when given
        // Files listed before they are read: a very large history is listed
        // and read in batches of this many, so that what a pass holds of its
        // files stays bounded. The result is the same whatever the number.
        std::size_t filesPerBatch = 2048;
        // Each folder's items taken in the order of their names rather than
        // in the order the file system lists them, which differs from one
        // file system to another: the instructions of a pass (the benchmark
        // counts them) then do not depend on it. The result is the same
        // either way.
        bool inNameOrder = false;
        // Passes read together (readTogether) lend each other their threads
        // through this; null for a pass of its own.
        ReadCrew* crew = nullptr;
    };

    AgentReader() = default;
    AgentReader(const AgentReader&) = default;
    AgentReader& operator=(const AgentReader&) = default;
    virtual ~AgentReader() = default;

    // The agent this reader serves.
    virtual Agent agent() const = 0;
    // A folder that must exist directly under the root for it to be the
    // agent's home folder.
    virtual std::string_view requiredSubfolder() const = 0;
    // Folders directly under the root whose trees hold transcripts, in order.
    virtual std::span<const std::string_view> searchFolders() const = 0;
    // A line is parsed only when it holds one of these byte strings.
    virtual std::span<const std::string_view> markers() const = 0;
    // Whether a relative name (search folder, "/", path below it) is a transcript.
    virtual bool isLogFile(std::string_view relativeName) const = 0;
    // The members of a line's top-level JSON object that `parse` reads.
    // Empty when lines are no JSON objects: a line too long to hold is then
    // passed over and counted as unknown.
    virtual std::span<const LineMember> lineMembers() const { return {}; }

    // The reader's understanding of one line (without its line end).
    LineResult parse(std::string_view line, const LineContext& context) const;

    // Whether `requiredSubfolder` exists under the root as a folder (a
    // symbolic link to a folder counts).
    bool validate(const std::filesystem::path& root) const;

    // Every item below the search folders whose relative name `isLogFile`
    // accepts: search folders in order, each in the file system's order.
    // Symbolic links below a search folder are listed as they are, never
    // followed.
    std::vector<LogFile> logFiles(const std::filesystem::path& root) const;

    // One incremental pass over today's transcripts. Throws
    // AgentReaderFailure(folderMissing), leaving the state untouched, when
    // the root lacks the required subfolder.
    ReadOutcome read(const std::filesystem::path& root, ReadState& state, std::chrono::system_clock::time_point now,
                     const Calendar& calendar) const;
    ReadOutcome read(const std::filesystem::path& root, ReadState& state, std::chrono::system_clock::time_point now,
                     const Calendar& calendar, std::int64_t chunkSize) const;
    // Files are listed in order, read and parsed on up to `options.threads`
    // threads, and their lines folded into the state in listing order.
    ReadOutcome read(const std::filesystem::path& root, ReadState& state, std::chrono::system_clock::time_point now,
                     const Calendar& calendar, const Options& options) const;

    // One agent's pass among several run together.
    struct Pass {
        const AgentReader* reader = nullptr;
        std::filesystem::path root;
        ReadState* state = nullptr;
        std::optional<ReadOutcome> outcome;  // nothing when the pass failed (it threw)
        ReadStats stats;
    };
    // Runs every pass at the same time, each on threads of its own, so that
    // one agent's last files are read while another's are; with
    // `options.threads` 0 the processors are shared out among the passes, and
    // on a single processor the passes run one after the other. The thread of
    // a pass that is over reads files of the passes still going. Each pass's
    // result is what `read` with `options` would give.
    static void readTogether(std::span<Pass> passes, std::chrono::system_clock::time_point now,
                             const Calendar& calendar);
    static void readTogether(std::span<Pass> passes, std::chrono::system_clock::time_point now,
                             const Calendar& calendar, const Options& options);

    // The processors this process may run on.
    static unsigned usableProcessors();

    // Reads the complete lines of `file` that begin in [from, to), in chunks.
    // Returns the offset at which the next pass must start (always the start
    // of a line) and whether reading stopped in front of a held-back record.
    std::pair<std::uint64_t, bool> readLines(const LogFile& file, std::uint64_t from, std::uint64_t to,
                                             std::int64_t chunkSize, ReadState& state,
                                             std::chrono::system_clock::time_point now, const Calendar& calendar) const;

    // Folds one line into the state. False means: stop in front of this line
    // and read it again at a later pass.
    bool take(std::string_view line, const LineContext& context, ReadState& state,
              std::chrono::system_clock::time_point now, const Calendar& calendar) const;

protected:
    // parse() for a line that is followed in memory by at least
    // `linePadding` readable bytes.
    virtual LineResult parsePadded(std::string_view line, const LineContext& context) const = 0;

private:
    friend class ParallelRead;
    friend class ReadCrew;

    // Reads the lines of a file in [from, to) and hands the result of each
    // line holding a marker to `sink`, in order; stops after a record that
    // must wait for its time. Returns what readLines returns.
    // The file is the regular file at `path` with this file number and device.
    std::pair<std::uint64_t, bool> scan(const std::string& path, std::uint64_t fileNumber, std::uint64_t device,
                                        std::uint64_t from, std::uint64_t to, std::int64_t chunkSize,
                                        std::chrono::system_clock::time_point now, LineSink& sink,
                                        ReadStats& stats) const;

    // `today` is the calendar's day of `now`.
    static bool takeParsed(const LineResult& result, ReadState& state, std::chrono::system_clock::time_point now,
                           const Calendar& calendar, const CalendarDay& today);
};

}  // namespace kestrovan
