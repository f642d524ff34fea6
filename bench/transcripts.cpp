// Throughput of a cold reading pass over a synthetic day of Claude Code
// transcripts, on one thread and on as many as the pass uses, next to `wc -l`
// over the same files; the bytes the pass read next to the files' bytes; and
// proof that a second pass without new bytes reads nothing. Best of three
// interleaved runs, everything in the page cache.
//
// Two days of about 1 GB each across a few hundred files, as compact JSON
// lines as the agent writes them:
// - mixed: mostly small user and assistant lines with now and then a line of
//   several megabytes (a large tool result or a written file);
// - long replies: nearly all bytes in assistant lines of several megabytes
//   whose usage comes after their text.
// Smaller days for quick runs: --transcript-mb=N or KESTROVAN_BENCH_TRANSCRIPT_MB=N.

#include "agents/ClaudeCodeReader.h"

#include <fmt/format.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kestrovan;

struct Day {
    std::filesystem::path root;
    std::vector<std::string> files;
    std::uint64_t bytes = 0;
    std::uint64_t lines = 0;
    std::uint64_t longLineBytes = 0;
    std::int64_t expectedTotal = 0;
};

class Words {
public:
    explicit Words(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    std::uint64_t below(std::uint64_t n) { return next() % n; }

    // Prose-like text as it sits inside a JSON string, escapes included.
    void text(std::string& out, std::size_t bytes) {
        static const char* const words[] = {"the",    "function", "returns", "a",     "value", "when",
                                            "called", "with",     "config",  "error", "path",  "src/main.cpp",
                                            "we",     "should",   "test",    "this",  "file",  "line",
                                            "build",  "=>",       "{",       "}",     "const", "auto"};
        const std::size_t end = out.size() + bytes;
        while (out.size() < end) {
            const std::uint64_t pick = below(40);
            if (pick == 0) {
                out += "\\n";
            } else if (pick == 1) {
                out += "\\\"";
            } else {
                out += words[pick % std::size(words)];
                out += ' ';
            }
        }
    }

private:
    std::uint64_t state_;
};

std::string isoNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}.123Z", utc.tm_year + 1900, utc.tm_mon + 1,
                       utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

void appendUser(std::string& out, Words& words, const std::string& session, const std::string& stamp,
                std::size_t textBytes) {
    out +=
        R"({"parentUuid":"7f1c2a64-0d7e-4a51-9d39-)" + std::to_string(words.below(1000000000)) +
        R"(","isSidechain":false,"userType":"external","cwd":"/home/me/src/app","sessionId":")" + session +
        R"(","version":"1.0.51","gitBranch":"main","type":"user","message":{"role":"user","content":[{"tool_use_id":"toolu_01)" +
        std::to_string(words.below(1000000000)) + R"(","type":"tool_result","content":")";
    words.text(out, textBytes);
    out +=
        R"("}]},"uuid":"c0a8f1d2-)" + std::to_string(words.below(1000000000)) + R"(","timestamp":")" + stamp + "\"}\n";
}

void appendAssistant(std::string& out, Words& words, const std::string& session, const std::string& stamp,
                     std::size_t textBytes, std::int64_t output, std::uint64_t messageNumber) {
    out +=
        R"({"parentUuid":"c0a8f1d2-)" + std::to_string(words.below(1000000000)) +
        R"(","isSidechain":false,"userType":"external","cwd":"/home/me/src/app","sessionId":")" + session +
        R"(","version":"1.0.51","gitBranch":"main","message":{"id":"msg_01)" + std::to_string(messageNumber) +
        R"(","type":"message","role":"assistant","model":"claude-sonnet-4-20250514","content":[{"type":"text","text":")";
    words.text(out, textBytes);
    out += R"("}],"stop_reason":null,"stop_sequence":null,"usage":{"input_tokens":4,"cache_creation_input_tokens":)" +
           std::to_string(words.below(5000)) + R"(,"cache_read_input_tokens":)" + std::to_string(words.below(90000)) +
           R"(,"output_tokens":)" + std::to_string(output) + R"(,"service_tier":"standard"}},"requestId":"req_011)" +
           std::to_string(messageNumber) + R"(","type":"assistant","uuid":"5e9b7c11-)" +
           std::to_string(words.below(1000000000)) + R"(","timestamp":")" + stamp + "\"}\n";
}

enum class Shape { mixed, longReplies };

Day generate(std::uint64_t targetBytes, Shape shape) {
    Day day;
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrovan-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    day.root = pattern;
    const std::string stamp = isoNow();
    const std::uint64_t fileCount =
        std::clamp<std::uint64_t>(targetBytes / (3u << 20), 4, shape == Shape::mixed ? 320 : 357);
    const std::uint64_t perFile = targetBytes / fileCount;
    Words words(shape == Shape::mixed ? 0x9E3779B97F4A7C15ull : 0xD1B54A32D192ED03ull);
    std::uint64_t message = 1;
    std::string out;
    for (std::uint64_t f = 0; f < fileCount; ++f) {
        const std::string session = fmt::format("3d2c{:08x}-1b7a-4c1e-9f10-5a6b7c8d9e0f", f);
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
        const auto path = folder / (session + ".jsonl");
        std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
        day.files.push_back(path.string());
        day.bytes += out.size();
        day.lines += static_cast<std::uint64_t>(std::count(out.begin(), out.end(), '\n'));
        // Bytes in lines of a megabyte or more.
        std::size_t lineStart = 0;
        for (std::size_t at = out.find('\n'); at != std::string::npos; at = out.find('\n', at + 1)) {
            if (at + 1 - lineStart >= (1u << 20)) {
                day.longLineBytes += at + 1 - lineStart;
            }
            lineStart = at + 1;
        }
    }
    return day;
}

std::uint64_t bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return 0;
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

// The load average of the last minute.
double loadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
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
};

Pass coldPass(const Day& day, unsigned threads) {
    const ClaudeCodeReader reader;
    ReadState read;
    Pass pass;
    AgentReader::Options options;
    options.threads = threads;
    options.stats = &pass.stats;
    const double processorStart = processorSeconds(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    reader.read(day.root, read, std::chrono::system_clock::now(), Calendar::utc(), options);
    pass.timing = Timing{secondsOf(start), processorSeconds(RUSAGE_SELF) - processorStart};
    if (read.totalToday != day.expectedTotal) {
        std::fprintf(stderr, "counted %lld tokens, expected %lld\n", static_cast<long long>(read.totalToday),
                     static_cast<long long>(day.expectedTotal));
        std::exit(1);
    }
    return pass;
}

// Bytes a second pass over the unchanged day reads, as the kernel counts them.
std::uint64_t secondPassBytes(const Day& day) {
    const ClaudeCodeReader reader;
    ReadState read;
    reader.read(day.root, read, std::chrono::system_clock::now(), Calendar::utc());
    // Reading the counter itself counts as reading: measure that first.
    const std::uint64_t idleStart = bytesReadSoFar();
    const std::uint64_t idleEnd = bytesReadSoFar();
    const std::uint64_t before = bytesReadSoFar();
    reader.read(day.root, read, std::chrono::system_clock::now(), Calendar::utc());
    const std::uint64_t after = bytesReadSoFar();
    return (after - before) - (idleEnd - idleStart);
}

void measure(const char* name, std::uint64_t megabytes, Shape shape) {
    std::printf("== %s: generating a synthetic day of %llu MB...\n", name, static_cast<unsigned long long>(megabytes));
    const Day day = generate(megabytes << 20, shape);
    std::printf("%zu files, %.1f MB, %llu lines, %.0f %% of the bytes in lines of 1 MB or more, in %s\n",
                day.files.size(), static_cast<double>(day.bytes) / 1e6, static_cast<unsigned long long>(day.lines),
                100.0 * static_cast<double>(day.longLineBytes) / static_cast<double>(day.bytes), day.root.c_str());
    coldPass(day, 1);  // into the page cache

    Timing wc;
    Pass single;
    Pass threaded;
    for (int run = 0; run < 3; ++run) {
        const Timing count = secondsOfWc(day);
        wc = count.seconds < wc.seconds ? count : wc;
        const Pass one = coldPass(day, 1);
        single = one.timing.seconds < single.timing.seconds ? one : single;
        const Pass many = coldPass(day, 0);
        threaded = many.timing.seconds < threaded.timing.seconds ? many : threaded;
    }
    const auto rate = [&](double seconds) { return static_cast<double>(day.bytes) / seconds / 1e9; };
    // Wall-clock ratios depend on how much of the machine the other programs
    // leave; processor seconds do not, so both are shown.
    std::printf("load average %.2f over %u processors\n", loadAverage(), std::thread::hardware_concurrency());
    std::printf("wc -l                 %7.3f s  %5.2f GB/s  (%.3f processor s)\n", wc.seconds, rate(wc.seconds),
                wc.processor);
    std::printf(
        "cold pass, 1 thread   %7.3f s  %5.2f GB/s  (%.3f processor s)  ratio %.2f, by processor time %.2f "
        "(target at least 0.5)\n",
        single.timing.seconds, rate(single.timing.seconds), single.timing.processor, wc.seconds / single.timing.seconds,
        wc.processor / single.timing.processor);
    const double busy = threaded.timing.processor / threaded.timing.seconds;
    std::printf(
        "cold pass, %u threads %7.3f s  %5.2f GB/s  (%.3f processor s, %.2f processors busy on average)  "
        "ratio %.2f (target at least 1.0)\n",
        threaded.stats.threads, threaded.timing.seconds, rate(threaded.timing.seconds), threaded.timing.processor, busy,
        wc.seconds / threaded.timing.seconds);
    // Fewer processors busy than threads: other programs' load, or threads
    // done before the last files are. Processor time per thread leaves both out.
    const double perThread = threaded.timing.processor / threaded.stats.threads;
    std::printf("  by processor time: %.3f s per thread, ratio %.2f to wc -l's %.3f processor s\n", perThread,
                wc.processor / perThread, wc.processor);
    std::printf(
        "bytes read %llu of %llu file bytes (%s), at most %.1f MB held for one file's lines\n",
        static_cast<unsigned long long>(single.stats.bytesRead), static_cast<unsigned long long>(day.bytes),
        single.stats.bytesRead == day.bytes && threaded.stats.bytesRead == day.bytes ? "each byte once" : "NOT once",
        static_cast<double>(std::max(single.stats.heldBytes, threaded.stats.heldBytes)) / 1e6);
    std::printf("second pass over %zu unchanged files read %llu transcript bytes\n", day.files.size(),
                static_cast<unsigned long long>(secondPassBytes(day)));
    std::error_code ignored;
    std::filesystem::remove_all(day.root, ignored);
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t megabytes = 1024;
    if (const char* env = std::getenv("KESTROVAN_BENCH_TRANSCRIPT_MB")) {
        megabytes = std::strtoull(env, nullptr, 10);
    }
    for (int i = 1; i < argc; ++i) {
        constexpr std::string_view flag = "--transcript-mb=";
        if (std::string_view(argv[i]).starts_with(flag)) {
            megabytes = std::strtoull(argv[i] + flag.size(), nullptr, 10);
        }
    }
    megabytes = std::max<std::uint64_t>(megabytes, 1);
    measure("mixed", megabytes, Shape::mixed);
    measure("long replies", megabytes, Shape::longReplies);
    return 0;
}
