// Throughput of a cold reading pass over a synthetic day of Claude Code
// transcripts, next to `wc -l` over the same files, and proof that a second
// pass without new bytes reads nothing.
//
// The day is about 1 GB across a few hundred files: compact JSON lines as the
// agent writes them, mostly small user and assistant lines with now and then
// a line of several megabytes (a large tool result or a written file).
// Smaller days for quick runs: --transcript-mb=N or KESTROVAN_BENCH_TRANSCRIPT_MB=N.

#include "kit/agents/ClaudeCodeReader.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace kestrovan;

struct Day {
    std::filesystem::path root;
    std::vector<std::string> files;
    std::uint64_t bytes = 0;
    std::uint64_t lines = 0;
    std::int64_t expectedTotal = 0;
};

Day day;
double wcSeconds = 0;
double passSeconds = 0;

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
        static const char* const words[] = {"the", "function", "returns", "a", "value", "when", "called", "with",
                                            "config", "error", "path", "src/main.cpp", "we", "should", "test",
                                            "this", "file", "line", "build", "=>", "{", "}", "const", "auto"};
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
    out += R"({"parentUuid":"7f1c2a64-0d7e-4a51-9d39-)" + std::to_string(words.below(1000000000)) +
           R"(","isSidechain":false,"userType":"external","cwd":"/home/me/src/app","sessionId":")" + session +
           R"(","version":"1.0.51","gitBranch":"main","type":"user","message":{"role":"user","content":[{"tool_use_id":"toolu_01)" +
           std::to_string(words.below(1000000000)) + R"(","type":"tool_result","content":")";
    words.text(out, textBytes);
    out += R"("}]},"uuid":"c0a8f1d2-)" + std::to_string(words.below(1000000000)) + R"(","timestamp":")" + stamp +
           "\"}\n";
}

void appendAssistant(std::string& out, Words& words, const std::string& session, const std::string& stamp,
                     std::size_t textBytes, std::int64_t output, std::uint64_t messageNumber) {
    out += R"({"parentUuid":"c0a8f1d2-)" + std::to_string(words.below(1000000000)) +
           R"(","isSidechain":false,"userType":"external","cwd":"/home/me/src/app","sessionId":")" + session +
           R"(","version":"1.0.51","gitBranch":"main","message":{"id":"msg_01)" + std::to_string(messageNumber) +
           R"(","type":"message","role":"assistant","model":"claude-sonnet-4-20250514","content":[{"type":"text","text":")";
    words.text(out, textBytes);
    out += R"("}],"stop_reason":null,"stop_sequence":null,"usage":{"input_tokens":4,"cache_creation_input_tokens":)" +
           std::to_string(words.below(5000)) + R"(,"cache_read_input_tokens":)" + std::to_string(words.below(90000)) +
           R"(,"output_tokens":)" + std::to_string(output) +
           R"(,"service_tier":"standard"}},"requestId":"req_011)" + std::to_string(messageNumber) +
           R"(","type":"assistant","uuid":"5e9b7c11-)" + std::to_string(words.below(1000000000)) +
           R"(","timestamp":")" + stamp + "\"}\n";
}

void generate(std::uint64_t targetBytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrovan-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    day.root = pattern;
    const std::string stamp = isoNow();
    const std::uint64_t fileCount = std::clamp<std::uint64_t>(targetBytes / (3u << 20), 4, 320);
    const std::uint64_t perFile = targetBytes / fileCount;
    Words words(0x9E3779B97F4A7C15ull);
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
        while (day.bytes + out.size() < share) {
            const std::uint64_t kind = words.below(1000);
            if (kind < 3) {
                appendUser(out, words, session, stamp, (2u << 20) + words.below(6u << 20));  // a big tool result
            } else if (kind < 5) {
                // A reply that writes a large file carries its usage too.
                appendAssistant(out, words, session, stamp, (1u << 20) + words.below(2u << 20), 4000, message);
                day.expectedTotal += 4000;
                ++message;
            } else if (kind < 500) {
                appendUser(out, words, session, stamp, 200 + words.below(3000));
            } else {
                const auto output = static_cast<std::int64_t>(1 + words.below(800));
                appendAssistant(out, words, session, stamp, 100 + words.below(2500), output, message);
                day.expectedTotal += output;
                ++message;
            }
        }
        const auto path = folder / (session + ".jsonl");
        std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
        day.files.push_back(path.string());
        day.bytes += out.size();
        day.lines += static_cast<std::uint64_t>(std::count(out.begin(), out.end(), '\n'));
    }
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

void BM_WcLines(benchmark::State& state) {
    std::string command = "wc -l";
    for (const std::string& file : day.files) {
        command += " '" + file + "'";
    }
    command += " > /dev/null";
    double best = 1e300;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("wc -l failed");
            return;
        }
        best = std::min(best, secondsOf(start));
    }
    wcSeconds = best;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * day.bytes));
}

void BM_ColdPass(benchmark::State& state) {
    const ClaudeCodeReader reader;
    const Calendar calendar = Calendar::utc();
    double best = 1e300;
    for (auto _ : state) {
        ReadState read;
        const auto start = std::chrono::steady_clock::now();
        reader.read(day.root, read, std::chrono::system_clock::now(), calendar);
        best = std::min(best, secondsOf(start));
        if (read.totalToday != day.expectedTotal) {
            state.SkipWithError(fmt::format("counted {} tokens, expected {}", read.totalToday, day.expectedTotal).c_str());
            return;
        }
        benchmark::DoNotOptimize(read.totalToday);
    }
    passSeconds = best;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * day.bytes));
}

void BM_SecondPass(benchmark::State& state) {
    const ClaudeCodeReader reader;
    const Calendar calendar = Calendar::utc();
    ReadState read;
    reader.read(day.root, read, std::chrono::system_clock::now(), calendar);
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        // Reading the counter itself counts as reading: measure that first.
        const std::uint64_t idleStart = bytesReadSoFar();
        const std::uint64_t idleEnd = bytesReadSoFar();
        const std::uint64_t before = bytesReadSoFar();
        reader.read(day.root, read, std::chrono::system_clock::now(), calendar);
        const std::uint64_t after = bytesReadSoFar();
        bytes = (after - before) - (idleEnd - idleStart);
    }
    state.counters["transcript_bytes_read"] = static_cast<double>(bytes);
    std::printf("second pass over %zu unchanged files read %llu transcript bytes\n", day.files.size(),
                static_cast<unsigned long long>(bytes));
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t megabytes = 1024;
    if (const char* env = std::getenv("KESTROVAN_BENCH_TRANSCRIPT_MB")) {
        megabytes = std::strtoull(env, nullptr, 10);
    }
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        constexpr std::string_view flag = "--transcript-mb=";
        if (std::string_view(argv[i]).starts_with(flag)) {
            megabytes = std::strtoull(argv[i] + flag.size(), nullptr, 10);
        } else {
            args.push_back(argv[i]);
        }
    }
    megabytes = std::max<std::uint64_t>(megabytes, 1);
    int count = static_cast<int>(args.size());

    std::printf("generating a synthetic day of %llu MB...\n", static_cast<unsigned long long>(megabytes));
    generate(megabytes << 20);
    std::printf("%zu files, %.1f MB, %llu lines, in %s\n", day.files.size(), static_cast<double>(day.bytes) / 1e6,
                static_cast<unsigned long long>(day.lines), day.root.c_str());
    // Both contenders read from the page cache: warm it once.
    {
        ReadState warm;
        ClaudeCodeReader().read(day.root, warm, std::chrono::system_clock::now(), Calendar::utc());
    }

    benchmark::RegisterBenchmark("wc -l", BM_WcLines)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cold pass", BM_ColdPass)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("second pass", BM_SecondPass)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (wcSeconds > 0 && passSeconds > 0) {
        const double wcRate = static_cast<double>(day.bytes) / wcSeconds / 1e9;
        const double passRate = static_cast<double>(day.bytes) / passSeconds / 1e9;
        std::printf("wc -l: %.2f GB/s, cold pass: %.2f GB/s, ratio %.2f (target at least 0.5)\n", wcRate, passRate,
                    passRate / wcRate);
    }
    std::error_code ignored;
    std::filesystem::remove_all(day.root, ignored);
    return 0;
}
