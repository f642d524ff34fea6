/*
 * Exercises the incremental reading of agents' transcript files, where each pass goes on from what
 * the last one left. A pass lists the log files, reads each from its cursor, hands lines that
 * contain a marker to the parser and adds the records to a ReadState, which holds today's totals,
 * the highest output per id and the cursors. The same ReadState has to be handed to the next pass,
 * and many tests check a second pass against the first. A tiny line format covers the rules of a
 * pass; the real Claude Code and Codex formats cover very long lines, memory, threads and passes
 * run together. Chunk size, thread count, batches and file order must never change the result.
 */
#include "agents/AgentReader.h"

#include "TranscriptFolder.h"
#include "agents/AgentsFile.h"
#include "agents/ClaudeCodeReader.h"
#include "agents/CodexReader.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kestrovan {
namespace {

using namespace std::chrono_literals;
using namespace std::string_view_literals;
using testing::at;
using testing::TranscriptFolder;

// A reader of a tiny line format, so the pass can be watched without JSON:
// "#id output timestamp" is a record, "#?" unknown, "#-" other; lines
// without "#" carry no marker. Every line handed to parse is kept.
class PlainReader final : public AgentReader {
public:
    struct Seen {
        std::string line;
        LineContext context;
    };
    // Null unless a test wants the lines. It is filled without a lock, so it suits passes that
    // parse on a single thread.
    std::vector<Seen>* seen = nullptr;

    Agent agent() const override { return Agent::claudeCode; }
    std::string_view requiredSubfolder() const override { return "logs"; }
    std::span<const std::string_view> searchFolders() const override { return folders; }
    std::span<const std::string_view> markers() const override { return marks; }
    bool isLogFile(std::string_view name) const override { return name.ends_with(".log"); }

protected:
    // Expects well-formed test lines: a record without a number makes std::stoll throw instead of
    // giving an unknown line.
    LineResult parsePadded(std::string_view line, const LineContext& context) const override {
        if (seen != nullptr) {
            seen->push_back({std::string(line), context});
        }
        if (line == "#?") {
            return LineResult::unknown();
        }
        // A known line without tokens: it makes no record, but does not count as unknown either.
        if (line == "#-") {
            return LineResult::other();
        }
        // In "#a 5 2026-03-01T11:00:00Z" the spaces are at 2 and 4: the id is the one character
        // from 1, the output the one from 3, and the timestamp starts at 5.
        const std::size_t first = line.find(' ');
        const std::size_t second = line.find(' ', first + 1);
        return LineResult::record(TokenRecord{std::string(line.substr(1, first - 1)), at(line.substr(second + 1)),
                                              std::stoll(std::string(line.substr(first + 1, second - first - 1)))});
    }

private:
    // The first is also the required subfolder. The second may be absent, as it is in most of
    // these tests.
    static constexpr std::array folders{"logs"sv, "old"sv};
    static constexpr std::array marks{"#"sv};
};

std::string rec(std::string_view id, std::int64_t output, std::string_view timestamp = "2026-03-01T11:00:00Z") {
    // The line feed is part of the result, so rec(...).size() is also the distance a cursor moves
    // over the line.
    return fmt::format("#{} {} {}\n", id, output, timestamp);
}

class AgentReaderTest : public ::testing::Test {
protected:
    // Noon, an hour after rec's default timestamp, so default records belong to today. The UTC
    // calendar keeps the day's border independent of the machine's time zone.
    const std::chrono::system_clock::time_point now = at("2026-03-01T12:00:00Z");
    const Calendar utc = Calendar::utc();
    TranscriptFolder folder;
    PlainReader reader;
    ReadState state;

    // Without the required subfolder a pass throws folderMissing.
    void SetUp() override { folder.folder("logs"); }

    ReadOutcome pass(std::chrono::system_clock::time_point when, std::int64_t chunk = AgentReader::defaultChunkSize) {
        return reader.read(folder.root(), state, when, utc, chunk);
    }
    ReadOutcome pass() { return pass(now); }

    // Gives a reference into the state, so use it before the next pass. A missing cursor is
    // recorded as a failure and an empty one returned, which lets the test run on without a null
    // pointer.
    const ReadState::Cursor& cursor(std::string_view relative) {
        static const ReadState::Cursor none{};
        const ReadState::Cursor* found = state.cursors.find(ReadState::key(relative));
        EXPECT_NE(found, nullptr) << relative;
        return found != nullptr ? *found : none;
    }
};

TEST_F(AgentReaderTest, HalfWrittenLineIsTakenOnceWhenComplete) {
    // Any chunk size, down to one byte at a time, reads the same.
    for (const std::int64_t chunk :
         {std::int64_t{0}, std::int64_t{1}, std::int64_t{5}, AgentReader::defaultChunkSize}) {
        SCOPED_TRACE(chunk);
        TranscriptFolder tree;
        tree.folder("logs");
        ReadState read;
        const std::string first = rec("a", 5) + "no marker here\n" + rec("b", 7);
        // The last line breaks off inside its timestamp. The cursor has to stop at its start,
        // after first.size() bytes, so that the next pass sees the line whole.
        tree.write("logs/s.log", first + "#c 11 2026-03-01T11:", now - 10s);

        EXPECT_EQ(reader.read(tree.root(), read, now, utc, chunk), ReadOutcome::ok);
        EXPECT_EQ(read.totalToday, 12);
        const auto& after = read.cursors.at(ReadState::key("logs/s.log"));
        EXPECT_EQ(after.offset, first.size());
        // A half-written line is not held back; that mark is for complete records whose time has
        // not come.
        EXPECT_FALSE(after.heldBack);

        const ReadState unchanged = read;
        // With no new bytes, a pass must leave every field of the state as it was.
        reader.read(tree.root(), read, now, utc, chunk);
        EXPECT_EQ(read, unchanged);

        // The last argument appends. The line now reads 11:30:00Z and adds 11 to 5 + 7, giving 23;
        // the second pass below shows that it is not taken again.
        tree.write("logs/s.log", "30:00Z\n", now - 5s, true);
        reader.read(tree.root(), read, now, utc, chunk);
        reader.read(tree.root(), read, now, utc, chunk);
        EXPECT_EQ(read.totalToday, 23);
        EXPECT_EQ(read.recordsToday, 3);
        EXPECT_EQ(read.lastTokensAt, at("2026-03-01T11:30:00Z"));
        EXPECT_EQ(read.cursors.at(ReadState::key("logs/s.log")).offset,
                  std::filesystem::file_size(tree.path("logs/s.log")));
    }
}

TEST_F(AgentReaderTest, CarriageReturnsAreDroppedAndOffsetsKept) {
    std::vector<PlainReader::Seen> seen;
    reader.seen = &seen;
    const std::string first = "#-\r\n";
    folder.write("logs/deep/er/w.log", first + "plain\r\n" + "#a 5 2026-03-01T11:00:00Z\r\n", now);
    pass();
    // "plain" has no marker and never reaches the parser.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].line, "#-");
    EXPECT_EQ(seen[1].line, "#a 5 2026-03-01T11:00:00Z");
    // Offsets count the bytes in the file, carriage returns included: 4 for "#-\r\n" and 7 for
    // "plain\r\n" put the third line at 11. The context carries the bare file name, without its
    // folders.
    EXPECT_EQ(seen[1].context, LineContext::forFileName("w.log", first.size() + 7));
    EXPECT_EQ(state.totalToday, 5);
}

TEST_F(AgentReaderTest, ShrunkOrReplacedFileIsReadAgainWithoutDoubleCounting) {
    folder.write("logs/s.log", rec("a", 5) + rec("b", 7) + rec("c", 1), now - 30s);
    pass();
    EXPECT_EQ(state.totalToday, 13);

    // Cut below the cursor: read again from the start, the same ids add nothing.
    folder.write("logs/s.log", rec("a", 5), now - 20s);
    pass();
    EXPECT_EQ(state.totalToday, 13);
    // The total stays at 13 although b and c are gone from the file, while the cursor goes back to
    // the new, shorter end.
    EXPECT_EQ(cursor("logs/s.log").offset, rec("a", 5).size());

    // Replaced by a new file (another file number), longer than the cursor.
    folder.write("logs/new.tmp", rec("a", 5) + rec("b", 9) + rec("d", 2) + rec("e", 1), now - 10s);
    std::filesystem::rename(folder.path("logs/new.tmp"), folder.path("logs/s.log"));
    pass();
    // a is known with 5 and adds nothing, b rises from 7 to 9 and adds 2, d adds 2 and e adds 1:
    // 18.
    EXPECT_EQ(state.totalToday, 13 + 2 + 2 + 1);
    struct stat info {};
    ASSERT_EQ(::stat(folder.path("logs/s.log").c_str(), &info), 0);
    EXPECT_EQ(cursor("logs/s.log").fileNumber, static_cast<std::uint64_t>(info.st_ino));
}

TEST_F(AgentReaderTest, RecordsAFewMinutesAheadWaitBeyondThatAreIgnored) {
    // "soon" lies exactly 600 seconds ahead and stops the reading of this file. Record b behind it
    // waits too, though its own time has passed, because the cursor cannot skip a line and come
    // back to it.
    folder.write("logs/s.log", rec("a", 5) + rec("soon", 7, "2026-03-01T12:10:00Z") + rec("b", 1), now);
    pass();
    EXPECT_EQ(state.totalToday, 5);
    EXPECT_TRUE(cursor("logs/s.log").heldBack);
    EXPECT_EQ(cursor("logs/s.log").offset, rec("a", 5).size());

    pass(now + 599s);  // still ahead: read again, still waiting
    EXPECT_EQ(state.totalToday, 5);
    EXPECT_TRUE(cursor("logs/s.log").heldBack);

    // The record's time is now equal to the pass's time, which is enough: 5 + 7 + 1.
    pass(now + 600s);
    EXPECT_EQ(state.totalToday, 13);
    EXPECT_FALSE(cursor("logs/s.log").heldBack);

    // At 601 seconds ahead a record is dropped for good instead of waited for, so c behind it
    // counts at once: 13 + 2.
    folder.write("logs/t.log", rec("far", 7, "2026-03-01T12:10:01Z") + rec("c", 2), now);
    pass();
    EXPECT_EQ(state.totalToday, 15);
    EXPECT_FALSE(cursor("logs/t.log").heldBack);
    EXPECT_FALSE(state.counted.contains("far"));
}

TEST_F(AgentReaderTest, EachIdCountsItsHighestOutputOnce) {
    folder.write("logs/one.log", rec("m", 5), now - 30s);
    // The same id in two files counts once. A negative output is taken as 0, and ids with 0 are
    // still remembered.
    folder.write("old/two.log", rec("m", 5) + rec("neg", -4) + rec("zero", 0), now - 30s);
    pass();
    EXPECT_EQ(state.totalToday, 5);
    EXPECT_EQ(state.counted, (CompactMap<std::int64_t>{{"m", 5}, {"neg", 0}, {"zero", 0}}));

    folder.write("logs/one.log", rec("m", 12), now - 20s, true);
    pass();
    EXPECT_EQ(state.totalToday, 12);
    // Lower than the 12 already counted, so it adds no tokens, but it is still a record: four from
    // the first pass and one from each append make 6.
    folder.write("logs/one.log", rec("m", 9), now - 10s, true);
    pass();
    EXPECT_EQ(state.totalToday, 12);
    EXPECT_EQ(state.counted.at("m"), 12);
    EXPECT_EQ(state.recordsToday, 6);
}

TEST_F(AgentReaderTest, ANewDayStartsTheCountersAndForgetsYesterdaysFiles) {
    folder.write("logs/old.log", rec("a", 5), now);
    folder.write("logs/both.log", rec("b", 7), now);
    pass();
    EXPECT_EQ(state.totalToday, 12);

    const auto tomorrow = at("2026-03-02T09:00:00Z");
    // This is the one file modified on the new day, so its cursor survives and only c is read. The
    // cursor of old.log is dropped with yesterday's counters.
    folder.write("logs/both.log", rec("c", 3, "2026-03-02T08:00:00Z"), tomorrow - 1h, true);
    pass(tomorrow);
    EXPECT_EQ(state.day, "2026-03-02");
    EXPECT_EQ(state.totalToday, 3);
    EXPECT_EQ(state.recordsToday, 1);  // continued from its cursor
    EXPECT_EQ(state.cursors.size(), 1u);
    EXPECT_FALSE(state.counted.contains("b"));

    // A file of yesterday modified today has no cursor: read from the start,
    // yesterday's records counted as records but adding nothing.
    folder.write("logs/old.log", rec("d", 4, "2026-03-02T08:30:00Z"), tomorrow - 30min, true);
    pass(tomorrow);
    // c gave 3 and d gives 4. The records are c, then a and d from the file read again.
    EXPECT_EQ(state.totalToday, 7);
    EXPECT_EQ(state.recordsToday, 3);
}

TEST_F(AgentReaderTest, UnrecognisedOnlyWhenNoMarkerLineMadeARecord) {
    // Two unknown marker lines, one known line without tokens and one line without a marker.
    // Unknown lines with no record at all make the outcome unrecognized.
    folder.write("logs/s.log", "#?\n#?\n#-\nplain\n", now);
    EXPECT_EQ(pass(), ReadOutcome::unrecognized);
    EXPECT_EQ(state.unknownLinesToday, 2);

    // Far too old to count today, yet it proves that the format is understood.
    folder.write("logs/t.log", rec("a", 1, "2026-02-11T10:00:00Z"), now);  // any record, even an old one
    EXPECT_EQ(pass(), ReadOutcome::ok);

    // Without any unknown line there is nothing to call unrecognized, even if no record turns up.
    TranscriptFolder quiet;
    quiet.write("logs/s.log", "plain\n#-\n", now);
    ReadState fresh;
    EXPECT_EQ(reader.read(quiet.root(), fresh, now, utc), ReadOutcome::ok);
}

TEST_F(AgentReaderTest, MissingFolderFailsWithoutTouchingTheState) {
    folder.write("logs/s.log", rec("a", 5), now);
    pass();
    const ReadState before = state;
    std::filesystem::remove_all(folder.path("logs"));
    // A plain file by the name of the required folder counts as missing.
    folder.write("logs", "a file, not a folder", now);
    try {
        // Four days later on purpose: a pass that began the new day before checking the folder
        // would already have reset the counters, and the comparison below would show it.
        pass(at("2026-03-05T12:00:00Z"));
        FAIL() << "expected folderMissing";
    } catch (const AgentReaderFailure& failure) {
        EXPECT_EQ(failure.error(), AgentReaderError::folderMissing);
    }
    EXPECT_EQ(state, before);
}

TEST_F(AgentReaderTest, LinksFifosAndUnreadableFilesAreNeverRead) {
    // Each file that must stay unread holds a record of 100, so any slip is plain in the total.
    TranscriptFolder outside;
    outside.write("secret.log", rec("outside", 100), now);
    outside.write("tree/inner.log", rec("inner", 100), now);
    folder.write("logs/real.log", rec("a", 5), now);
    std::filesystem::create_symlink(outside.path("secret.log"), folder.path("logs/link.log"));
    std::filesystem::create_symlink(outside.path("tree"), folder.path("logs/linked"));
    // Opening a pipe that has no writer blocks, so a reader that tried would hang here.
    ASSERT_EQ(::mkfifo(folder.path("logs/pipe.log").c_str(), 0600), 0);
    folder.write("logs/locked.log", rec("locked", 100), now);
    std::filesystem::permissions(folder.path("logs/locked.log"), std::filesystem::perms::none);
    // Root may read the file despite its permissions; the expected total then includes its 100.
    const bool lockedIsReadable = ::access(folder.path("logs/locked.log").c_str(), R_OK) == 0;  // as root

    EXPECT_EQ(pass(), ReadOutcome::ok);
    EXPECT_EQ(state.totalToday, lockedIsReadable ? 105 : 5);
    EXPECT_FALSE(state.counted.contains("outside"));
    EXPECT_FALSE(state.counted.contains("inner"));
    EXPECT_FALSE(state.cursors.contains(ReadState::key("logs/link.log")));
    EXPECT_FALSE(state.cursors.contains(ReadState::key("logs/pipe.log")));
}

TEST_F(AgentReaderTest, ListsEveryDepthAndFollowsOnlyALinkedSearchFolder) {
    TranscriptFolder elsewhere;
    // Hidden names and folders that look like application bundles are listed like all others.
    elsewhere.write("x/.hidden.log", rec("h", 1), now);
    elsewhere.write("x/pkg.app/Contents/y.log", rec("p", 1), now);
    // A search folder may itself be a link. Links found further down are not followed, as the test
    // before this one shows.
    std::filesystem::create_symlink(elsewhere.root(), folder.path("old"));
    folder.write("logs/a/b/c/d.log", rec("d", 1), now);
    folder.write("logs/a/skip.txt", rec("t", 1), now);

    std::vector<std::string> names;
    for (const LogFile& file : reader.logFiles(folder.root())) {
        names.push_back(file.relativeName);
    }
    // Sorted because the test does not rely on the order of the listing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"logs/a/b/c/d.log", "old/x/.hidden.log", "old/x/pkg.app/Contents/y.log"}));
    pass();
    // One each from h, p and d; skip.txt is no log file.
    EXPECT_EQ(state.totalToday, 3);

    TranscriptFolder linkedRoot;
    std::filesystem::create_symlink(folder.path("logs"), linkedRoot.path("logs"));
    EXPECT_TRUE(reader.validate(linkedRoot.root()));
    TranscriptFolder fileRoot;
    fileRoot.write("logs", "", now);
    EXPECT_FALSE(reader.validate(fileRoot.root()));
}

TEST_F(AgentReaderTest, EmptyFileGetsACursorAtZero) {
    folder.write("logs/empty.log", "", now);
    // Last modified before today began, so it is passed over and gets no cursor.
    folder.write("logs/yesterday.log", rec("y", 1), now - 24h);
    pass();
    // File number and modification time cannot be known beforehand and are taken from the cursor
    // itself; the check is really about the remaining fields.
    EXPECT_EQ(cursor("logs/empty.log"),
              (ReadState::Cursor{cursor("logs/empty.log").fileNumber, 0, cursor("logs/empty.log").modified, 0, false}));
    EXPECT_EQ(state.cursors.size(), 1u);
}

TEST_F(AgentReaderTest, OverlongLineIsPassedOverAndCountedUnknown) {
    const std::string before = rec("a", 5);
    std::string huge = "#";
    // With the leading "#" the line is one byte over the limit.
    huge.append(AgentReader::maxHeldLineBytes, 'x');
    folder.write("logs/s.log", before + huge, now - 10s);
    pass();
    EXPECT_EQ(state.totalToday, 5);
    EXPECT_EQ(state.unknownLinesToday, 0);
    // Though already too long, the line is not yet counted unknown: without its end the cursor
    // could not move past it, and each pass would count it again.
    EXPECT_EQ(cursor("logs/s.log").offset, before.size());  // waits for its line feed

    // The lone line feed ends the long line, which now counts as one unknown, and b is read as
    // usual: 5 + 7.
    folder.write("logs/s.log", "\n" + rec("b", 7), now - 5s, true);
    pass();
    EXPECT_EQ(state.totalToday, 12);
    EXPECT_EQ(state.unknownLinesToday, 1);
    EXPECT_EQ(cursor("logs/s.log").offset, std::filesystem::file_size(folder.path("logs/s.log")));

    // A line just within the limit is still read.
    std::string longest = "#big 3 2026-03-01T11:00:00Z";
    // Pads the id behind the "#" until the line has exactly maxHeldLineBytes bytes, its line feed
    // not included.
    longest.insert(1, AgentReader::maxHeldLineBytes - longest.size(), 'y');
    folder.write("logs/t.log", longest + "\n", now);
    pass();
    EXPECT_EQ(state.totalToday, 15);
    EXPECT_EQ(state.recordsToday, 3);
    EXPECT_EQ(state.unknownLinesToday, 1);
}

TEST(AgentReaderCodexTest, TranscriptMovedToTheArchiveIsNotCountedTwice) {
    const auto now = at("2026-03-01T12:00:00Z");
    TranscriptFolder folder;
    const std::string lines =
        R"({"timestamp":"2026-03-01T10:00:00Z","type":"event_msg","payload":{"type":"token_count","info":{"last_token_usage":{"output_tokens":300}}}})"
        "\n"
        R"({"timestamp":"2026-03-01T10:00:01Z","type":"event_msg","payload":{"type":"token_count","info":{"last_token_usage":{"output_tokens":200},"total_token_usage":{"total_tokens":900}}}})"
        "\n";
    folder.write("sessions/2026/03/01/rollout-a.jsonl", lines, now);
    folder.folder("archived_sessions");
    const CodexReader reader;
    ReadState state;
    EXPECT_EQ(reader.read(folder.root(), state, now, Calendar::utc()), ReadOutcome::ok);
    EXPECT_EQ(state.totalToday, 500);

    // The new path has no cursor, so the file is read from its start: the records go from 2 to 4,
    // but the ids are already known and the total stays at 500. Ids that depended on the folder
    // would double it.
    std::filesystem::rename(folder.path("sessions/2026/03/01/rollout-a.jsonl"),
                            folder.path("archived_sessions/rollout-a.jsonl"));
    reader.read(folder.root(), state, now, Calendar::utc());
    EXPECT_EQ(state.totalToday, 500);
    EXPECT_EQ(state.recordsToday, 4);
    // The cursor of the old path goes once the file is no longer there.
    EXPECT_EQ(state.cursors.size(), 1u);
    EXPECT_TRUE(state.cursors.contains(ReadState::key("archived_sessions/rollout-a.jsonl")));
}

TEST(AgentReaderClaudeTest, ReadsAProjectsTreeWhateverTheChunkSize) {
    const auto now = at("2026-03-01T12:00:00Z");
    // Both replies carry the same message and request id, so 40 and then 42 count as 42, not 82.
    const auto reply = [](int output) {
        return R"({"type":"assistant","timestamp":"2026-03-01T10:00:00.250Z","requestId":"r1","message":{"id":"m1","content":")" +
               std::string(3000, 'w') + R"(","usage":{"output_tokens":)" + std::to_string(output) + "}}}\n";
    };
    const std::string user =
        R"({"type":"user","message":{"role":"user","content":")" + std::string(5000, 'u') + "\"}}\n";
    // Chunks of one byte and of seven cut the marker and split long lines,
    // some of which are let go and read again once their marker shows up.
    for (const std::int64_t chunk :
         {std::int64_t{1}, std::int64_t{7}, std::int64_t{100}, AgentReader::defaultChunkSize}) {
        SCOPED_TRACE(chunk);
        TranscriptFolder folder;
        folder.write("projects/-home-me-app/s1.jsonl", user + reply(40) + user + reply(42) + user, now);
        const ClaudeCodeReader reader;
        ReadState state;
        EXPECT_EQ(reader.read(folder.root(), state, now, Calendar::utc(), chunk), ReadOutcome::ok);
        EXPECT_EQ(state.totalToday, 42);
        EXPECT_EQ(state.recordsToday, 2);
        EXPECT_EQ(state.unknownLinesToday, 0);
        EXPECT_EQ(state.lastTokensAt, at("2026-03-01T10:00:00.25Z"));
        EXPECT_EQ(state.cursors.at(ReadState::key("projects/-home-me-app/s1.jsonl")).offset,
                  std::filesystem::file_size(folder.path("projects/-home-me-app/s1.jsonl")));
        // This tree has no sessions folder, so the Codex reader must refuse it.
        EXPECT_THROW(CodexReader().read(folder.root(), state, now, Calendar::utc()), AgentReaderFailure);
    }
}

// A Claude Code reply whose usage comes after `textBytes` bytes of text.
std::string reply(std::string_view id, std::int64_t output, std::size_t textBytes,
                  std::string_view timestamp = "2026-03-01T10:00:00Z") {
    // Doubled braces give single ones in fmt. Message id and request id together make the counted
    // id, such as "m1|r", so replies with different message ids stay apart.
    return fmt::format(R"({{"type":"assistant","timestamp":"{}","requestId":"r","message":{{"id":"{}","content":"{}",)"
                       R"("usage":{{"output_tokens":{}}}}}}})"
                       "\n",
                       timestamp, id, std::string(textBytes, 'w'), output);
}

TEST(AgentReaderClaudeTest, LongLinesAreReadOnce) {
    const auto now = at("2026-03-01T12:00:00Z");
    TranscriptFolder folder;
    const std::string user = R"({"type":"user","message":{"content":")" + std::string(300 << 10, 'u') + "\"}}\n";
    std::string bytes = user + reply("m1", 40, 300 << 10) + user + reply("m2", 2, 10) + reply("m3", 5, 700 << 10);
    // A long reply whose usage comes in its middle, cut by the end of a
    // 4096-byte chunk: the rest of the line is read as it streams by.
    std::string middle =
        R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","requestId":"r","message":{"id":"m4","content":")";
    middle.append(300 << 10, 'w');
    middle += "\",";
    // Pads with spaces, which JSON allows between members, until "usage" starts three bytes before
    // a multiple of 4096. If the bytes so far leave a remainder of 100, this adds 8189 - 100 =
    // 8089, modulo 4096 that is 3993, and 100 + 3993 = 4093. Twice 4096 keeps the difference above
    // zero for any remainder.
    middle.append((2 * 4096 - 3 - (bytes.size() + middle.size()) % 4096) % 4096, ' ');
    middle += R"("usage":{"output_tokens":6},"more":")" + std::string(300 << 10, 'w') + "\"}}\n";
    bytes += middle;
    folder.write("projects/app/s.jsonl", bytes, now);
    for (const std::int64_t chunk : {std::int64_t{4096}, std::int64_t{65536}, AgentReader::defaultChunkSize}) {
        SCOPED_TRACE(chunk);
        ReadState state;
        ReadStats stats;
        AgentReader::Options options;
        options.chunkSize = chunk;
        options.stats = &stats;
        ClaudeCodeReader().read(folder.root(), state, now, Calendar::utc(), options);
        // 40 + 2 + 5 + 6.
        EXPECT_EQ(state.totalToday, 53);
        // Equal to the file's size: no byte is read a second time, not even for lines far longer
        // than a chunk.
        EXPECT_EQ(stats.bytesRead, bytes.size());
        // Nothing held beyond the longest line and a few chunks, give or take the buffer's growth.
        EXPECT_LT(stats.heldBytes, 2 * reply("m3", 5, 700 << 10).size() + 4 * static_cast<std::size_t>(chunk) + 4096);
    }
}

// Writes a reply of `textMegabytes` MB of text in pieces, never holding it.
void writeHugeReply(const std::filesystem::path& file, std::size_t textMegabytes, std::int64_t output) {
    // Appends, so that the long line can follow lines already in the file.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","requestId":"big","message":{"id":"huge","content":[{"type":"text","text":")";
    // About a megabyte of text with escapes and two-byte characters.
    std::string piece;
    while (piece.size() < (1u << 20)) {
        // The escapes stay as they are in the raw string, for the JSON parser to meet; the second
        // literal puts in the two UTF-8 bytes of the same letter directly.
        piece += R"(a line of code \"quoted\"\n and \u00e9 or )"
                 "\xc3\xa9 more ";
    }
    for (std::size_t i = 0; i < textMegabytes; ++i) {
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
    // The usage comes after all the text, so a reader has to get through the whole line before it
    // finds the tokens.
    out << R"("}],"usage":{"input_tokens":3,"output_tokens":)" << output << "}}}\n";
}

long maxResidentKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // On Linux this is the highest resident size so far, in kilobytes. It never falls, so the
    // difference between two calls is the growth of the peak, not what is in use now.
    return usage.ru_maxrss;
}

TEST(AgentReaderClaudeTest, ALineFarBeyondWhatIsHeldStillCounts) {
    const auto now = at("2026-03-01T12:00:00Z");
    TranscriptFolder folder;
    const std::string before = reply("m1", 5, 100);
    folder.write("projects/app/s.jsonl", before, now);
    writeHugeReply(folder.path("projects/app/s.jsonl"), 200, 777);
    { std::ofstream(folder.path("projects/app/s.jsonl"), std::ios::binary | std::ios::app) << reply("m2", 3, 100); }
    // Appending gave the file the real clock's time; this puts it back on the test's day, by which
    // a pass picks its files.
    folder.touch("projects/app/s.jsonl", now);
    const std::uint64_t size = std::filesystem::file_size(folder.path("projects/app/s.jsonl"));
    ASSERT_GT(size, std::uint64_t{200} << 20);

    const long residentBefore = maxResidentKilobytes();
    ReadState state;
    ReadStats stats;
    AgentReader::Options options;
    options.stats = &stats;
    EXPECT_EQ(ClaudeCodeReader().read(folder.root(), state, now, Calendar::utc(), options), ReadOutcome::ok);
    EXPECT_EQ(state.totalToday, 5 + 777 + 3);
    // The key is the message id and the request id joined by a bar.
    EXPECT_EQ(state.counted.at("huge|big"), 777);
    EXPECT_EQ(state.unknownLinesToday, 0);
    EXPECT_EQ(state.cursors.at(ReadState::key("projects/app/s.jsonl")).offset, size);
    EXPECT_EQ(stats.bytesRead, size);
    // At most 40 MB held for a line of more than 200 MB: the line must be read as it streams by.
    EXPECT_LT(stats.heldBytes, std::uint64_t{40} << 20);
    EXPECT_LT(maxResidentKilobytes() - residentBefore, 100 << 10);

    // Broken at its very end: the whole line is unknown, the lines around it count.
    {
        std::ofstream out(folder.path("projects/app/s.jsonl"), std::ios::binary | std::ios::app);
        // Three objects are opened and four closed, so only the last byte spoils the line. The 4
        // tokens have gone by before that and must not be counted.
        out << R"({"type":"assistant","message":{"content":")" << std::string((16 << 20) + 5, 'x')
            << R"(","usage":{"output_tokens":4}}}})"
            << "\n";
        out << reply("m3", 4, 10);
    }
    folder.touch("projects/app/s.jsonl", now);
    ClaudeCodeReader().read(folder.root(), state, now, Calendar::utc(), options);
    EXPECT_EQ(state.totalToday, 5 + 777 + 3 + 4);
    EXPECT_EQ(state.unknownLinesToday, 1);
    // The stats object is used a second time, and just the bytes added since the first pass are
    // expected: a pass sets it anew and does not add to it.
    EXPECT_EQ(stats.bytesRead, std::filesystem::file_size(folder.path("projects/app/s.jsonl")) - size);
}

TEST(AgentReaderClaudeTest, ThreadsGiveTheSequentialPassByteForByte) {
    const auto now = at("2026-03-01T12:00:00Z");
    TranscriptFolder folder;
    const std::string user = R"({"type":"user","message":{"content":"no tokens here"}})"
                             "\n";
    // Every kind of line, the same ids in several files, a record that must
    // wait, one of yesterday, a half-written line and an empty file.
    for (int f = 0; f < 12; ++f) {
        std::string bytes;
        for (int i = 0; i < 40; ++i) {
            // Files share ids with different outputs: m7 has 36 in file 0 (i = 7) and 14 in file 1
            // (i = 0). Whichever thread finishes first, the highest must win.
            bytes += user + reply(fmt::format("m{}", (f * 7 + i) % 60), 1 + (f * 13 + i * 5) % 50, (i % 7) * 300);
            if (i % 9 == 0) {
                bytes += R"({"type":"assistant","message":{"usage":"odd"}})"
                         "\n";
            }
        }
        if (f == 3) {
            // The second reply is already due but stands behind the waiting one, so both must
            // wait.
            bytes += reply("soon", 9, 10, "2026-03-01T12:05:00Z") + reply("after", 9, 10);
        }
        if (f == 4) {
            // A long one that must wait, read as it streams by.
            bytes += reply("later", 8, 300 << 10, "2026-03-01T12:05:00Z") + reply("next", 9, 10);
        }
        if (f == 5) {
            bytes += reply("old", 9, 10, "2026-02-28T12:00:00Z");
        }
        if (f == 7) {
            // Has no line feed, so it stays unread and the cursor stops in front of it.
            bytes += R"({"type":"assistant","timestamp":"2026-03-01T10:00:00Z","mess)";
        }
        // Higher numbers get earlier modification times, so order by time and order by name
        // differ.
        folder.write(fmt::format("projects/p{}/s{}.jsonl", f % 3, f), bytes, now - std::chrono::minutes(f));
    }
    folder.write("projects/p0/empty.jsonl", "", now);
    // More results than one file holds while waiting for its turn.
    std::string many;
    for (int i = 0; i < 70000; ++i) {
        many += reply(fmt::format("n{}", i % 1000), i % 97, 0);
    }
    folder.write("projects/p1/many.jsonl", many, now);

    const ClaudeCodeReader reader;
    // The default batch is far larger than the number of files here, which puts them all into one
    // batch. A smaller one splits the listing into several rounds.
    const auto pass = [&](ReadState& state, unsigned threads, std::chrono::system_clock::time_point when,
                          std::size_t batch = 4096, bool inNameOrder = false) {
        ReadStats stats;
        AgentReader::Options options;
        options.threads = threads;
        options.stats = &stats;
        options.filesPerBatch = batch;
        options.inNameOrder = inNameOrder;
        reader.read(folder.root(), state, when, Calendar::utc(), options);
        return stats;
    };
    ReadState sequential;
    ReadState threaded;
    ReadState batched;  // listed and read a few files at a time
    ReadState named;    // each folder's files in name order, a few at a time
    EXPECT_EQ(pass(sequential, 1, now).threads, 1u);
    EXPECT_EQ(pass(threaded, 4, now).threads, 4u);
    // Four threads are allowed, but a batch of three files has work for three.
    EXPECT_EQ(pass(batched, 4, now, 3).threads, 3u);
    pass(named, 1, now, 3, true);
    EXPECT_GT(sequential.totalToday, 0);
    EXPECT_GT(sequential.unknownLinesToday, 0);
    EXPECT_FALSE(sequential.counted.contains("later|r"));
    EXPECT_FALSE(sequential.counted.contains("next|r"));
    // Compares the encoded form as well as the contents, so a difference that threads leave in
    // what is written out would show.
    EXPECT_EQ(AgentsFile::encode({{Agent::claudeCode, threaded}}),
              AgentsFile::encode({{Agent::claudeCode, sequential}}));
    EXPECT_EQ(batched, sequential);
    EXPECT_EQ(named, sequential);

    // The next pass, once the waiting record's time has come and some files grew.
    folder.write("projects/p0/s0.jsonl", reply("m1", 99, 10), now, true);
    folder.write("projects/p1/many.jsonl", reply("n5", 500, 10), now, true);
    // Six minutes on, the records of 12:05 are due. Files s3 and s4 have not changed since, yet
    // must be read again from where they were held back.
    pass(sequential, 1, now + std::chrono::minutes(6));
    pass(threaded, 4, now + std::chrono::minutes(6));
    pass(batched, 4, now + std::chrono::minutes(6), 3);
    pass(named, 1, now + std::chrono::minutes(6), 3, true);
    EXPECT_EQ(AgentsFile::encode({{Agent::claudeCode, threaded}}),
              AgentsFile::encode({{Agent::claudeCode, sequential}}));
    EXPECT_EQ(batched, sequential);
    EXPECT_EQ(named, sequential);
    EXPECT_TRUE(sequential.counted.contains("soon|r"));
    EXPECT_EQ(sequential.counted.at("later|r"), 8);

    // Nothing changed: nothing is read, with or without threads.
    EXPECT_EQ(pass(threaded, 4, now + std::chrono::minutes(6)).bytesRead, 0u);
    EXPECT_EQ(pass(threaded, 0, now + std::chrono::minutes(6)).bytesRead, 0u);
}

TEST(AgentReaderClaudeTest, AsManyThreadsAsHelpMeansOneForEachProcessorAllowed) {
    // A pass large enough to be read on several threads, by a thread that may
    // run on one processor only, and then on two.
    const auto now = at("2026-03-01T12:00:00Z");
    TranscriptFolder folder;
    for (int f = 0; f < 4; ++f) {
        folder.write(fmt::format("projects/p/s{}.jsonl", f), reply(fmt::format("m{}", f), 7, 3 << 20), now);
    }
    cpu_set_t allowed;
    // Process id 0 means the calling thread. Its set is kept so that it can be put back at the
    // end; the tests that run after this one would otherwise stay on fewer processors.
    ASSERT_EQ(::sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    std::vector<int> processors;
    // The allowed processors need not start at 0 or follow one another, so they are collected by
    // number.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            processors.push_back(cpu);
        }
    }
    const ClaudeCodeReader reader;
    for (std::size_t count : {std::size_t{1}, std::size_t{2}}) {
        // A machine that allows a single processor skips the second round.
        if (count > processors.size()) {
            continue;
        }
        cpu_set_t some;
        CPU_ZERO(&some);
        for (std::size_t i = 0; i < count; ++i) {
            CPU_SET(processors[i], &some);
        }
        ASSERT_EQ(::sched_setaffinity(0, sizeof(some), &some), 0);
        ReadState state;
        ReadStats stats;
        AgentReader::Options options;
        options.stats = &stats;
        reader.read(folder.root(), state, now, Calendar::utc(), options);
        EXPECT_EQ(stats.threads, count);
        // Four files with 7 each, however many threads read them.
        EXPECT_EQ(state.totalToday, 28);
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof(allowed), &allowed), 0);
}

// The Claude Code reader, with its pass's own thread held after its first
// line until another thread has read a line of the same pass: whether a
// thread is lent then no longer hangs on which thread the system runs first.
// A thread that is never lent is held as long as the hang guard at most.
class HeldClaudeReader final : public AgentReader {
public:
    Agent agent() const override { return claude_.agent(); }
    std::string_view requiredSubfolder() const override { return claude_.requiredSubfolder(); }
    std::span<const std::string_view> searchFolders() const override { return claude_.searchFolders(); }
    std::span<const std::string_view> markers() const override { return claude_.markers(); }
    bool isLogFile(std::string_view relativeName) const override { return claude_.isLogFile(relativeName); }
    // Passed on like the rest, so that long lines are read just as the real reader reads them.
    std::span<const LineMember> lineMembers() const override { return claude_.lineMembers(); }

protected:
    LineResult parsePadded(std::string_view line, const LineContext& context) const override {
        {
            std::unique_lock lock(mutex_);
            const auto self = std::this_thread::get_id();
            // Whichever thread parses the first line is taken for the pass's own. Its later lines
            // wait until a second thread has shown up.
            if (!first_) {
                first_ = self;
            } else if (self != *first_) {
                helped_ = true;
                changed_.notify_all();
            } else {
                // Waiting gives up the mutex, which lets the other thread in to set helped_. Once
                // that is set, the wait returns at once for all later lines.
                changed_.wait_for(lock, testing::hangGuard, [this] { return helped_; });
            }
        }
        // Outside the locked block, so the threads really parse side by side.
        return claude_.parse(line, context);
    }

private:
    ClaudeCodeReader claude_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    // Neither this nor helped_ is ever reset, so one object serves one pass. They are mutable
    // because parsePadded is const.
    mutable std::optional<std::thread::id> first_;
    mutable bool helped_ = false;
};

TEST(AgentReaderClaudeTest, PassesReadTogetherLendThreadsAndGiveWhatEachGivesAlone) {
    // One agent with many bytes to read, the other with one short file: the
    // short pass's thread, once over, reads files of the long one, which
    // comes to the same as reading it alone.
    const auto now = at("2026-03-01T12:00:00Z");
    TranscriptFolder claudeFolder;
    for (int f = 0; f < 60; ++f) {
        std::string bytes;
        for (int i = 0; i < 4; ++i) {
            // About 14 MB in all, enough to leave work for a second thread. Files 18 apart share
            // ids: m0 has 1 in file 0 and 39 in file 18, so the merged result depends on taking
            // the highest.
            bytes += reply(fmt::format("m{}", (f * 5 + i) % 90), 1 + (f * 11 + i) % 40, 60 << 10);
        }
        claudeFolder.write(fmt::format("projects/p{}/s{}.jsonl", f % 4, f), bytes, now - std::chrono::minutes(f));
    }
    TranscriptFolder codexFolder;
    codexFolder.write(
        "sessions/2026/03/01/rollout-a.jsonl",
        R"({"timestamp":"2026-03-01T10:00:00Z","type":"event_msg","payload":{"type":"token_count","info":{"last_token_usage":{"output_tokens":300}}}})"
        "\n",
        now);
    const ClaudeCodeReader claude;
    const CodexReader codex;
    AgentReader::Options alone;
    // Read on one thread, these passes are the measure for the joint ones.
    alone.threads = 1;
    ReadState claudeAlone;
    ReadState codexAlone;
    claude.read(claudeFolder.root(), claudeAlone, now, Calendar::utc(), alone);
    codex.read(codexFolder.root(), codexAlone, now, Calendar::utc(), alone);

    ReadState claudeTogether;
    ReadState codexTogether;
    const HeldClaudeReader held;
    // The two empty members are filled in by the call: the outcome and the stats. Readers and
    // states are passed by pointer and must outlive it.
    AgentReader::Pass passes[] = {{&held, claudeFolder.root(), &claudeTogether, {}, {}},
                                  {&codex, codexFolder.root(), &codexTogether, {}, {}}};
    AgentReader::Options options;
    options.threads = 1;  // a thread of its own for each pass
    AgentReader::readTogether(passes, now, Calendar::utc(), options);
    ASSERT_EQ(passes[0].outcome, ReadOutcome::ok);
    ASSERT_EQ(passes[1].outcome, ReadOutcome::ok);
    EXPECT_EQ(claudeTogether, claudeAlone);
    EXPECT_EQ(codexTogether, codexAlone);
    EXPECT_GT(claudeTogether.totalToday, 0);
    EXPECT_EQ(codexTogether.totalToday, 300);
    EXPECT_EQ(passes[0].stats.threads, 2u);  // its own and the one lent
    EXPECT_EQ(passes[1].stats.threads, 1u);
    // Adds up the sizes on disk, since the files were built in a loop that kept no sum.
    std::uint64_t claudeBytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(claudeFolder.root())) {
        claudeBytes += entry.is_regular_file() ? entry.file_size() : 0;
    }
    EXPECT_EQ(passes[0].stats.bytesRead, claudeBytes);  // each byte once, whoever read it
}

TEST(AgentReaderClaudeTest, PassesInTurnOnOneProcessorGiveWhatEachGivesAlone) {
    // On one processor the agents' passes run one after the other on the
    // calling thread, which keeps its buffers from one to the next: what the
    // first leaves in them (a long line that grew them, a half-written last
    // line held back) must change nothing of what the second reads.
    const auto now = at("2026-03-01T12:00:00Z");
    TranscriptFolder claudeFolder;
    // The 3 MB reply forces the buffers to grow before anything else is read.
    claudeFolder.write("projects/p/long.jsonl", reply("m1", 40, 3 << 20) + reply("m2", 2, 100), now);
    const std::string halfWritten = reply("m4", 9, 100 << 10);
    // Cuts off the last 20 bytes, line feed included, so m4 never counts and Claude's total is 40
    // + 2 + 5 = 47.
    claudeFolder.write("projects/p/half.jsonl", reply("m3", 5, 100) + halfWritten.substr(0, halfWritten.size() - 20),
                       now);
    TranscriptFolder codexFolder;
    std::string codexBytes;
    // Outputs of 100, 200 and 300 make 600. The running totals differ from line to line, as they
    // would in a real session.
    for (int i = 1; i <= 3; ++i) {
        codexBytes += fmt::format(
            R"({{"timestamp":"2026-03-01T10:00:00Z","type":"event_msg","payload":{{"type":"token_count","info":)"
            R"({{"total_token_usage":{{"total_tokens":{}}},"last_token_usage":{{"output_tokens":{}}}}}}}}})"
            "\n",
            1000 * i, 100 * i);
    }
    codexFolder.write("sessions/2026/03/01/rollout-a.jsonl", codexBytes, now);

    const ClaudeCodeReader claude;
    const CodexReader codex;
    ReadState claudeAlone;
    ReadState codexAlone;
    claude.read(claudeFolder.root(), claudeAlone, now, Calendar::utc());
    codex.read(codexFolder.root(), codexAlone, now, Calendar::utc());
    ASSERT_EQ(claudeAlone.totalToday, 47);
    ASSERT_EQ(codexAlone.totalToday, 600);

    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    // Finds the lowest processor allowed. The loop ends because a running thread is always allowed
    // at least one.
    int first = 0;
    while (!CPU_ISSET(first, &allowed)) {
        ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof(one), &one), 0);
    ReadState claudeInTurn;
    ReadState codexInTurn;
    AgentReader::Pass passes[] = {{&claude, claudeFolder.root(), &claudeInTurn, {}, {}},
                                  {&codex, codexFolder.root(), &codexInTurn, {}, {}}};
    AgentReader::readTogether(passes, now, Calendar::utc());
    // Put back before the assertions: a failed ASSERT leaves the test at once and would keep the
    // thread tied to one processor.
    ASSERT_EQ(::sched_setaffinity(0, sizeof(allowed), &allowed), 0);
    ASSERT_EQ(passes[0].outcome, ReadOutcome::ok);
    ASSERT_EQ(passes[1].outcome, ReadOutcome::ok);
    EXPECT_EQ(passes[0].stats.threads, 1u);
    EXPECT_EQ(claudeInTurn, claudeAlone);
    EXPECT_EQ(codexInTurn, codexAlone);
    // The cursor stands right behind m3, so the half-written m4 is still there for a later pass to
    // take whole.
    EXPECT_EQ(claudeInTurn.cursors.at(ReadState::key("projects/p/half.jsonl")).offset, reply("m3", 5, 100).size());
}

}  // namespace
}  // namespace kestrovan
