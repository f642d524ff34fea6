// Throughput of a cold reading pass over a synthetic day of transcripts, on
// one thread and on as many as the pass uses, next to `wc -l`
// over the same files; the bytes the pass read next to the files' bytes; and
// proof that a second pass without new bytes reads nothing. Best of three
// interleaved runs, everything in the page cache. Then, for the small day,
// the pass as the watcher makes it beside `wc -l` with both confined to one
// processor and then to two (as `taskset -c 0` and `-c 0,1` would): the
// smallest, middle and largest ratio of three runs in turn, for the pass in
// this process and for the pass as a whole process of its own (a fresh
// process each time, as the program's first pass at its launch: its start and
// page faults count). The speeds are figures only: `wc -l` counts newlines at
// the speed of memory, and how the pass compares with it changes with the
// processor and its memory as much as with the code. What the pass costs is
// judged by ./bench.sh instead, as the instructions a whole-process pass over
// the small day executes under callgrind, which neither the machine's speed
// nor its load changes. The program fails when a pass reads a byte twice or
// reads anything again in a second pass.
//
// First a small day of both agents: about a hundred files of 0.5 to 15 MB,
// a third of them Codex's, read as the watcher reads them, agent by agent
// (--small-day-only stops after it; --keep leaves the days in the temporary folder). Then two days of Claude Code
// transcripts of about 1 GB each across a few hundred files, as compact JSON
// lines as the agent writes them:
// - mixed: mostly small user and assistant lines with now and then a line of
//   several megabytes (a large tool result or a written file);
// - long replies: nearly all bytes in assistant lines of several megabytes
//   whose usage comes after their text.
// Smaller days for quick runs: --transcript-mb=N or KESTROVAN_BENCH_TRANSCRIPT_MB=N.
//
// Every day is the same, byte for byte, from run to run: a seeded generator
// writes it, its lines stamped and its files modified at one fixed time, and
// every pass reads it as of an hour later.
//
// --write-small-day=FOLDER only writes the small day into FOLDER and prints,
// one a line, what a whole-process pass over it takes after --one-pass and
// its number of threads: the Claude Code root, the Codex root and the tokens
// each must count. --one-pass THREADS CLAUDE CODEX TOKENS CODEX-TOKENS is
// that pass (THREADS 0: as many as help), which fails when it counts other
// tokens. With --counted after them, the pass ./bench.sh counts: each
// folder's files are read in the order of their names, whatever order the
// file system lists them in, and it prints the code the readers chose by the
// processor's features. --wide-code exits 0 when the processor, as glibc sees
// it in the caller's environment, runs the readers' wide scanners and
// simdjson's AVX2 code, 1 when not.

#include "TranscriptCorpus.h"

#include "agents/ClaudeCodeReader.h"
#include "agents/CodexReader.h"
#include "agents/WideInstructions.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <simdjson.h>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kestrovan;
using namespace kestrovan::bench;

using namespace std::chrono_literals;

// The one time at which every day is written: its lines' stamp, and its
// files' modification time.
const std::string dayStamp = "2026-03-14T10:00:00.123Z";
constexpr std::chrono::sys_days dayDate = std::chrono::year{2026} / std::chrono::March / 14;
constexpr std::chrono::system_clock::time_point dayWritten = dayDate + 10h;
// When every pass reads the day: the same day, after every line's stamp.
constexpr std::chrono::system_clock::time_point dayRead = dayWritten + 1h;

bool keepDays = false;  // --keep: the days stay in the temporary folder, for profiling
// A goal missed: every byte read once, nothing read again by a second pass
// over unchanged files.
bool missedGoal = false;

// The small day's files.
constexpr std::uint64_t smallDayFiles = 102;

struct Day {
    std::filesystem::path root;
    std::filesystem::path claudeRoot;  // the Claude Code home folder
    std::filesystem::path codexRoot;   // the Codex home folder, when the day has Codex transcripts
    std::vector<std::string> files;
    std::uint64_t bytes = 0;
    std::uint64_t lines = 0;
    std::uint64_t longLineBytes = 0;
    std::int64_t expectedTotal = 0;  // Claude Code's output tokens
    std::int64_t expectedCodex = 0;
};

enum class Shape { mixed, longReplies };

// Counts the file's lines and its bytes in lines of a megabyte or more.
void addFile(Day& day, const std::filesystem::path& path, const std::string& out) {
    writeFile(path, out);
    std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(dayWritten));
    day.files.push_back(path.string());
    day.bytes += out.size();
    day.lines += static_cast<std::uint64_t>(std::count(out.begin(), out.end(), '\n'));
    std::size_t lineStart = 0;
    for (std::size_t at = out.find('\n'); at != std::string::npos; at = out.find('\n', at + 1)) {
        if (at + 1 - lineStart >= (1u << 20)) {
            day.longLineBytes += at + 1 - lineStart;
        }
        lineStart = at + 1;
    }
}

// A Codex reply of about `textBytes` of text, then its token count event.
void appendCodexTurn(std::string& out, Words& words, const std::string& stamp, std::size_t textBytes,
                     std::int64_t output, std::int64_t& cumulative) {
    out +=
        R"({"timestamp":")" + stamp +
        R"(","type":"response_item","payload":{"type":"message","role":"assistant","content":[{"type":"output_text","text":")";
    words.text(out, textBytes);
    out += "\"}]}}\n";
    cumulative += output + static_cast<std::int64_t>(words.below(20000));
    out += R"({"timestamp":")" + stamp +
           R"(","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":)" +
           std::to_string(words.below(90000)) + R"(,"output_tokens":)" + std::to_string(cumulative / 3) +
           R"(,"total_tokens":)" + std::to_string(cumulative) + R"(},"last_token_usage":{"input_tokens":)" +
           std::to_string(words.below(9000)) + R"(,"output_tokens":)" + std::to_string(output) + R"(,"total_tokens":)" +
           std::to_string(output + 4000) + R"(}},"rate_limits":null}})" + "\n";
}

// A tool's output as Codex records it.
void appendCodexTool(std::string& out, Words& words, const std::string& stamp, std::size_t textBytes) {
    out += R"({"timestamp":")" + stamp +
           R"(","type":"response_item","payload":{"type":"function_call_output","call_id":"call_)" +
           std::to_string(words.below(1000000000)) + R"(","output":")";
    words.text(out, textBytes);
    out += "\"}}\n";
}

// A day as one heavy user makes it with both agents: about a hundred files
// of 0.5 to 15 MB (most near the small end), every third one Codex's,
// written under `root`.
Day generateSmallDay(const std::filesystem::path& root, std::uint64_t fileCount) {
    Day day;
    day.root = root;
    day.claudeRoot = day.root / "claude";
    day.codexRoot = day.root / "codex";
    const std::string& stamp = dayStamp;
    const std::string date = stamp.substr(0, 10);
    Words words(0xBB67AE8584CAA73Bull);
    // Sizes from 0.5 to 15 MB, most near the small end, about 2.6 MB a file on average.
    std::vector<double> sizes;
    double sum = 0;
    for (std::uint64_t f = 0; f < fileCount; ++f) {
        const double u = static_cast<double>(words.below(1u << 20)) / (1u << 20);
        sum += sizes.emplace_back(0.5 * std::pow(30.0, u * u));
    }
    const double scale = 2.6 * static_cast<double>(fileCount) / sum;
    std::uint64_t message = 1;
    std::string out;
    for (std::uint64_t f = 0; f < fileCount; ++f) {
        const auto size = static_cast<std::uint64_t>(std::clamp(sizes[f] * scale, 0.5, 15.0) * (1u << 20));
        const std::string session = sessionName(f);
        out.clear();
        if (f % 3 == 2) {
            const auto folder = day.codexRoot / "sessions" / date.substr(0, 4) / date.substr(5, 2) / date.substr(8, 2);
            std::filesystem::create_directories(folder);
            out += R"({"timestamp":")" + stamp + R"(","type":"session_meta","payload":{"id":")" + session +
                   R"(","cwd":"/home/me/src/app","originator":"codex_cli_rs","cli_version":"0.46.0"}})" + "\n";
            std::int64_t cumulative = 0;
            while (out.size() < size) {
                if (words.below(2) == 0) {
                    appendCodexTool(out, words, stamp, 200 + words.below(6000));
                } else {
                    const auto output = static_cast<std::int64_t>(1 + words.below(800));
                    appendCodexTurn(out, words, stamp, 100 + words.below(2500), output, cumulative);
                    day.expectedCodex += output;
                }
            }
            addFile(day, folder / ("rollout-" + date + "T10-00-00-" + session + ".jsonl"), out);
            continue;
        }
        const auto folder = day.claudeRoot / "projects" / fmt::format("-home-me-src-app{}", f % 7);
        std::filesystem::create_directories(folder);
        while (out.size() < size) {
            const std::uint64_t kind = words.below(1000);
            if (kind < 2 && size > (4u << 20)) {
                appendUser(out, words, session, stamp, (1u << 20) + words.below(1u << 20));  // a big tool result
            } else if (kind < 500) {
                appendUser(out, words, session, stamp, 200 + words.below(3000));
            } else {
                const auto output = static_cast<std::int64_t>(1 + words.below(800));
                appendAssistant(out, words, session, stamp, 100 + words.below(2500), output, message++);
                day.expectedTotal += output;
            }
        }
        addFile(day, folder / (session + ".jsonl"), out);
    }
    return day;
}

Day generate(std::uint64_t targetBytes, Shape shape) {
    Day day;
    day.root = makeScratchFolder();
    day.claudeRoot = day.root;
    const std::string& stamp = dayStamp;
    const std::uint64_t fileCount =
        std::clamp<std::uint64_t>(targetBytes / (3u << 20), 4, shape == Shape::mixed ? 320 : 357);
    const std::uint64_t perFile = targetBytes / fileCount;
    Words words(shape == Shape::mixed ? 0x9E3779B97F4A7C15ull : 0xD1B54A32D192ED03ull);
    std::uint64_t message = 1;
    std::string out;
    for (std::uint64_t f = 0; f < fileCount; ++f) {
        const std::string session = sessionName(f);
        const auto folder = day.root / "projects" / fmt::format("-home-me-src-app{}", f % 12);
        std::filesystem::create_directories(folder);
        out.clear();
        // Files end where the day so far reaches its share of the target, so
        // that the big lines do not push the day far beyond its size.
        const std::uint64_t share = perFile * (f + 1);
        // A reply of textBytes of text, then its usage of `output` tokens.
        const auto reply = [&](std::size_t textBytes, std::int64_t output) {
            appendAssistant(out, words, session, stamp, textBytes, output, message);
            day.expectedTotal += output;
            ++message;
        };
        while (day.bytes + out.size() < share) {
            const std::uint64_t kind = words.below(1000);
            if (shape == Shape::longReplies) {
                if (kind < 40) {
                    // A reply that writes large files: its usage follows megabytes of text.
                    const auto output = static_cast<std::int64_t>(500 + words.below(4000));
                    reply((1u << 20) + words.below(5u << 20), output);
                } else if (kind < 500) {
                    appendUser(out, words, session, stamp, 200 + words.below(3000));
                } else {
                    const auto output = static_cast<std::int64_t>(1 + words.below(800));
                    reply(100 + words.below(2500), output);
                }
            } else if (kind < 3) {
                appendUser(out, words, session, stamp, (2u << 20) + words.below(6u << 20));  // a big tool result
            } else if (kind < 5) {
                // A reply that writes a large file carries its usage too.
                reply((1u << 20) + words.below(2u << 20), 4000);
            } else if (kind < 500) {
                appendUser(out, words, session, stamp, 200 + words.below(3000));
            } else {
                const auto output = static_cast<std::int64_t>(1 + words.below(800));
                reply(100 + words.below(2500), output);
            }
        }
        addFile(day, folder / (session + ".jsonl"), out);
    }
    return day;
}

// The bytes this process has read so far as the kernel counts them, every
// read of every thread, and the bytes this reading of the count returned
// itself, which the next count takes in.
struct ReadCount {
    std::uint64_t bytes = 0;
    std::uint64_t own = 0;
};

ReadCount readCount() {
    std::array<char, 1024> text{};
    const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    const ssize_t length = fd >= 0 ? ::read(fd, text.data(), text.size() - 1) : -1;
    if (fd >= 0) {
        ::close(fd);
    }
    const char* const rchar = length > 0 ? std::strstr(text.data(), "rchar:") : nullptr;
    if (rchar == nullptr) {
        std::fprintf(stderr, "could not read /proc/self/io\n");
        std::exit(1);
    }
    return ReadCount{std::strtoull(rchar + 6, nullptr, 10), static_cast<std::uint64_t>(length)};
}

// The bytes read from one count to a later one.
std::uint64_t bytesReadBetween(const ReadCount& before, const ReadCount& after) {
    return after.bytes - before.bytes - before.own;
}

double secondsOf(const std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor seconds used so far by this process's threads, or by the
// programs it ran and waited for.
double processorSeconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timing {
    double seconds = 1e300;
    double processor = 0;  // processor seconds of the best run
};

Timing secondsOfWc(const Day& day) {
    std::string command = "wc -l";
    for (const std::string& file : day.files) {
        command += " '" + file + "'";
    }
    command += " > /dev/null";
    const double processorStart = processorSeconds(RUSAGE_CHILDREN);
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "wc -l failed\n");
        std::exit(1);
    }
    return Timing{secondsOf(start), processorSeconds(RUSAGE_CHILDREN) - processorStart};
}

struct Pass {
    Timing timing;
    ReadStats stats;
    // The bytes the process read in the pass, as the kernel counts them: a
    // byte read twice counts twice there, whatever the reader's own figures say.
    std::uint64_t bytesRead = 0;
};

// The day's agents, read as the watcher reads them: every agent's pass at once.
struct AgentDay {
    const AgentReader& reader;
    std::filesystem::path root;
    std::int64_t expected;
};

std::vector<AgentDay> agentsOf(const Day& day) {
    static const ClaudeCodeReader claude;
    static const CodexReader codex;
    std::vector<AgentDay> agents{{claude, day.claudeRoot, day.expectedTotal}};
    if (!day.codexRoot.empty()) {
        agents.push_back({codex, day.codexRoot, day.expectedCodex});
    }
    return agents;
}

// One pass over the day into `states`, one per agent; the passes' figures summed.
// `inTurn`: one agent's pass after the other, each on its threads, rather
// than all at once. `inNameOrder`: each folder's files in the order of their
// names rather than in the file system's.
ReadStats readDay(const Day& day, std::vector<ReadState>& states, unsigned threads, bool inTurn = false,
                  bool inNameOrder = false) {
    const std::vector<AgentDay> agents = agentsOf(day);
    states.resize(agents.size());
    std::vector<AgentReader::Pass> passes;
    for (std::size_t i = 0; i < agents.size(); ++i) {
        passes.push_back(AgentReader::Pass{&agents[i].reader, agents[i].root, &states[i], std::nullopt, {}});
    }
    AgentReader::Options options;
    options.threads = threads;
    options.inNameOrder = inNameOrder;
    if (threads == 1 || inTurn) {
        for (AgentReader::Pass& pass : passes) {
            AgentReader::readTogether(std::span(&pass, 1), dayRead, Calendar::utc(), options);
        }
    } else {
        AgentReader::readTogether(passes, dayRead, Calendar::utc(), options);
    }
    ReadStats sum;
    sum.threads = 0;
    for (const AgentReader::Pass& pass : passes) {
        if (!pass.outcome) {
            std::fprintf(stderr, "a pass failed\n");
            std::exit(1);
        }
        sum.bytesRead += pass.stats.bytesRead;
        sum.heldBytes = std::max(sum.heldBytes, pass.stats.heldBytes);
        sum.threads += pass.stats.threads;
    }
    return sum;
}

Pass coldPass(const Day& day, unsigned threads, bool inTurn = false, bool inNameOrder = false) {
    Pass pass;
    std::vector<ReadState> states;
    const ReadCount readBefore = readCount();
    const double processorStart = processorSeconds(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    pass.stats = readDay(day, states, threads, inTurn, inNameOrder);
    pass.timing = Timing{secondsOf(start), processorSeconds(RUSAGE_SELF) - processorStart};
    pass.bytesRead = bytesReadBetween(readBefore, readCount());
    const std::vector<AgentDay> agents = agentsOf(day);
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].totalToday != agents[i].expected) {
            std::fprintf(stderr, "counted %lld tokens, expected %lld\n", static_cast<long long>(states[i].totalToday),
                         static_cast<long long>(agents[i].expected));
            std::exit(1);
        }
    }
    return pass;
}

// The same pass as a whole process: a fresh one (this program again) that
// reads the day once and ends, timed from its start to its end, its page
// faults, loading and start included; the page cache stays warm.
Timing wholeProcessPass(const Day& day) {
    const std::string claude = day.claudeRoot.string();
    const std::string codex = day.codexRoot.empty() ? std::string("-") : day.codexRoot.string();
    const std::string expected = std::to_string(day.expectedTotal);
    const std::string expectedCodex = std::to_string(day.expectedCodex);
    const char* arguments[] = {"bench_transcripts", "--one-pass",          "0",    claude.c_str(), codex.c_str(),
                               expected.c_str(),    expectedCodex.c_str(), nullptr};
    const double processorStart = processorSeconds(RUSAGE_CHILDREN);
    const auto start = std::chrono::steady_clock::now();
    // Spawned as wc is, so that copying this process's own pages for a fork
    // is not counted as the pass's start.
    pid_t child = 0;
    if (::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, const_cast<char* const*>(arguments), environ) != 0) {
        std::fprintf(stderr, "the pass in a process of its own could not start\n");
        std::exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const Timing timing{secondsOf(start), processorSeconds(RUSAGE_CHILDREN) - processorStart};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the pass in a process of its own failed\n");
        std::exit(1);
    }
    return timing;
}

// Bytes a second pass over the unchanged day reads, as the kernel counts them.
std::uint64_t secondPassBytes(const Day& day) {
    std::vector<ReadState> states;
    readDay(day, states, 0);
    const ReadCount before = readCount();
    readDay(day, states, 0);
    return bytesReadBetween(before, readCount());
}

// The smallest, the middle and the largest of three figures.
std::string spread(std::vector<double> figures) {
    std::sort(figures.begin(), figures.end());
    return fmt::format("{:.2f} / {:.2f} / {:.2f}", figures.front(), figures[figures.size() / 2], figures.back());
}

// The day read as the watcher reads it (its agents together, as many threads
// as help) and `wc -l` over the same files, in turn three times, with this
// process and the programs it starts confined to `cores` of the processors
// it may use, as `taskset` would.
void pinned(const Day& day, std::size_t cores) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof(allowed), &allowed) != 0) {
        std::perror("sched_getaffinity");
        return;
    }
    cpu_set_t some;
    CPU_ZERO(&some);
    std::vector<int> chosen;
    for (int cpu = 0; cpu < CPU_SETSIZE && chosen.size() < cores; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &some);
            chosen.push_back(cpu);
        }
    }
    if (chosen.size() < cores) {
        std::printf("pinned to %zu processors: only %zu to be had\n", cores, chosen.size());
        return;
    }
    if (::sched_setaffinity(0, sizeof(some), &some) != 0) {
        std::perror("sched_setaffinity");
        return;
    }
    std::vector<double> ratios;
    std::vector<double> processorRatios;
    std::vector<double> wholeRatios;
    std::vector<double> wholeProcessorRatios;
    unsigned threads = 0;
    for (int run = 0; run < 3; ++run) {
        const Timing count = secondsOfWc(day);
        const Pass pass = coldPass(day, 0);
        threads = pass.stats.threads;
        ratios.push_back(count.seconds / pass.timing.seconds);
        processorRatios.push_back(count.processor / pass.timing.processor);
        const Timing whole = wholeProcessPass(day);
        wholeRatios.push_back(count.seconds / whole.seconds);
        wholeProcessorRatios.push_back(count.processor / whole.processor);
    }
    ::sched_setaffinity(0, sizeof(allowed), &allowed);
    // Figures only: how far the pass is from `wc -l`'s speed tells of the
    // machine as much as of the pass.
    std::printf(
        "pinned to %zu processor%s (%s), the agents' passes on %u threads in all (a thread lent to another pass "
        "counts in both): speed next to wc -l "
        "min/median/max %s, by processor time %s (load average %.2f)\n",
        cores, cores == 1 ? "" : "s", fmt::format("{}", fmt::join(chosen, ",")).c_str(), threads,
        spread(ratios).c_str(), spread(processorRatios).c_str(), loadAverage());
    std::printf(
        "  the same pass as a whole process, a fresh one each time (its start and page faults included): speed next "
        "to wc -l min/median/max %s, by processor time %s\n",
        spread(wholeRatios).c_str(), spread(wholeProcessorRatios).c_str());
}

void measure(const Day& day) {
    std::printf("%zu files, %.1f MB, %llu lines, %.0f %% of the bytes in lines of 1 MB or more, in %s\n",
                day.files.size(), static_cast<double>(day.bytes) / 1e6, static_cast<unsigned long long>(day.lines),
                100.0 * static_cast<double>(day.longLineBytes) / static_cast<double>(day.bytes), day.root.c_str());
    coldPass(day, 1);  // into the page cache

    Timing wc;
    Pass single;
    Pass threaded;
    Pass inTurn;  // the agents' passes one after the other
    for (int run = 0; run < 3; ++run) {
        const Timing count = secondsOfWc(day);
        wc = count.seconds < wc.seconds ? count : wc;
        const Pass one = coldPass(day, 1);
        single = one.timing.seconds < single.timing.seconds ? one : single;
        const Pass many = coldPass(day, 0);
        threaded = many.timing.seconds < threaded.timing.seconds ? many : threaded;
        if (!day.codexRoot.empty()) {
            const Pass turn = coldPass(day, 0, true);
            inTurn = turn.timing.seconds < inTurn.timing.seconds ? turn : inTurn;
        }
    }
    const auto rate = [&](double seconds) { return static_cast<double>(day.bytes) / seconds / 1e9; };
    // Wall-clock ratios depend on how much of the machine the other programs
    // leave; processor seconds do not, so both are shown.
    std::printf("load average %.2f over %u processors\n", loadAverage(), std::thread::hardware_concurrency());
    std::printf("wc -l                 %7.3f s  %5.2f GB/s  (%.3f processor s)\n", wc.seconds, rate(wc.seconds),
                wc.processor);
    std::printf("cold pass, 1 thread   %7.3f s  %5.2f GB/s  (%.3f processor s)  ratio %.2f, by processor time %.2f\n",
                single.timing.seconds, rate(single.timing.seconds), single.timing.processor,
                wc.seconds / single.timing.seconds, wc.processor / single.timing.processor);
    const double busy = threaded.timing.processor / threaded.timing.seconds;
    std::printf(
        "cold pass, %u threads %7.3f s  %5.2f GB/s  (%.3f processor s, %.2f processors busy on average)  "
        "ratio %.2f\n",
        threaded.stats.threads, threaded.timing.seconds, rate(threaded.timing.seconds), threaded.timing.processor, busy,
        wc.seconds / threaded.timing.seconds);
    if (!day.codexRoot.empty()) {
        std::printf(
            "  the agents in turn  %7.3f s  %5.2f GB/s  (%.3f processor s, %.2f processors busy on average)  "
            "ratio %.2f\n",
            inTurn.timing.seconds, rate(inTurn.timing.seconds), inTurn.timing.processor,
            inTurn.timing.processor / inTurn.timing.seconds, wc.seconds / inTurn.timing.seconds);
    }
    // Fewer processors busy than threads: other programs' load, or threads
    // done before the last files are. Processor time per thread leaves both out.
    const unsigned busiest = std::max(1u, std::min(threaded.stats.threads, std::thread::hardware_concurrency()));
    const double perThread = threaded.timing.processor / busiest;
    std::printf("  by processor time: %.3f s per processor, ratio %.2f to wc -l's %.3f processor s\n", perThread,
                wc.processor / perThread, wc.processor);
    std::printf(
        "bytes read %llu of %llu file bytes as the kernel counts them (%s), at most %.1f MB held for one file's "
        "lines\n",
        static_cast<unsigned long long>(single.bytesRead), static_cast<unsigned long long>(day.bytes),
        single.bytesRead == day.bytes && threaded.bytesRead == day.bytes ? "each byte once" : "NOT once",
        static_cast<double>(std::max(single.stats.heldBytes, threaded.stats.heldBytes)) / 1e6);
    const std::uint64_t readAgain = secondPassBytes(day);
    std::printf("second pass over %zu unchanged files read %llu transcript bytes\n", day.files.size(),
                static_cast<unsigned long long>(readAgain));
    missedGoal = missedGoal || single.bytesRead != day.bytes || threaded.bytesRead != day.bytes || readAgain != 0;
    if (!day.codexRoot.empty()) {
        for (const std::size_t cores : {std::size_t{1}, std::size_t{2}}) {
            pinned(day, cores);
        }
    }
    if (!keepDays) {
        std::error_code ignored;
        std::filesystem::remove_all(day.root, ignored);
    }
}

// Whether the readers' wide scanners run in this process (x86-64 only).
bool wideScanners() {
#if defined(__x86_64__)
    return wideInstructionsActive(true);
#else
    return false;
#endif
}

// The code the readers chose in this process by the processor's features:
// their wide scanners or not, and simdjson's implementation.
std::string codeChosen() {
    return fmt::format("wide scanners {}, simdjson {}", wideScanners() ? "on" : "off",
                       simdjson::get_active_implementation()->name());
}

// Whether this processor, as glibc sees it in this process's environment,
// runs the readers' wide scanners, and simdjson's haswell implementation
// (AVX2) as simdjson sees it.
bool wideCodeRuns() {
    const simdjson::implementation* haswell = simdjson::get_available_implementations()["haswell"];
    return wideScanners() && haswell != nullptr && haswell->supported_by_runtime_system();
}

}  // namespace

int main(int argc, char** argv) {
    const bool counted = argc == 8 && std::string_view(argv[7]) == "--counted";
    if ((argc == 7 || counted) && std::string_view(argv[1]) == "--one-pass") {
        // A whole-process pass: its threads, the day's roots and what each agent must count.
        Day day;
        day.claudeRoot = argv[3];
        day.codexRoot = std::string_view(argv[4]) == "-" ? std::filesystem::path() : std::filesystem::path(argv[4]);
        day.expectedTotal = std::strtoll(argv[5], nullptr, 10);
        day.expectedCodex = std::strtoll(argv[6], nullptr, 10);
        coldPass(day, static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)), false, counted);
        if (counted) {
            std::printf("%s\n", codeChosen().c_str());
        }
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--wide-code") {
        return wideCodeRuns() ? 0 : 1;
    }
    constexpr std::string_view writeSmallDay = "--write-small-day=";
    if (argc == 2 && std::string_view(argv[1]).starts_with(writeSmallDay)) {
        const std::filesystem::path root(argv[1] + writeSmallDay.size());
        std::filesystem::create_directories(root);
        const Day day = generateSmallDay(root, smallDayFiles);
        std::printf("%s\n%s\n%lld\n%lld\n", day.claudeRoot.c_str(), day.codexRoot.c_str(),
                    static_cast<long long>(day.expectedTotal), static_cast<long long>(day.expectedCodex));
        return 0;
    }
    std::uint64_t megabytes = 1024;
    bool smallOnly = false;
    if (const char* env = std::getenv("KESTROVAN_BENCH_TRANSCRIPT_MB")) {
        megabytes = std::strtoull(env, nullptr, 10);
    }
    for (int i = 1; i < argc; ++i) {
        constexpr std::string_view flag = "--transcript-mb=";
        if (std::string_view(argv[i]).starts_with(flag)) {
            megabytes = std::strtoull(argv[i] + flag.size(), nullptr, 10);
        } else if (std::string_view(argv[i]) == "--keep") {
            keepDays = true;
        } else if (std::string_view(argv[i]) == "--small-day-only") {
            smallOnly = true;
        }
    }
    megabytes = std::max<std::uint64_t>(megabytes, 1);
    const auto generated = [&](const char* name, Shape shape) {
        std::printf("== %s: generating a synthetic day of %llu MB...\n", name,
                    static_cast<unsigned long long>(megabytes));
        return generate(megabytes << 20, shape);
    };
    std::printf("== a small day of both agents: generating about a hundred files of 0.5 to 15 MB...\n");
    measure(generateSmallDay(makeScratchFolder(), smallDayFiles));
    if (smallOnly) {
        return missedGoal ? 1 : 0;
    }
    measure(generated("mixed", Shape::mixed));
    measure(generated("long replies", Shape::longReplies));
    if (missedGoal) {
        std::printf("a transcript goal was missed\n");
        return 1;
    }
    return 0;
}
