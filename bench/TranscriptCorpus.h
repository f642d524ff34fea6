#pragma once

// Synthetic Claude Code transcripts for the benchmarks: compact JSON lines as
// the agent writes them, from a seeded generator so that every run writes the
// same bytes, and the process figures the benchmarks report.

#include <fmt/format.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace kestrovan::bench {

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

// The current second in UTC as the agent stamps its lines.
inline std::string isoNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}.123Z", utc.tm_year + 1900, utc.tm_mon + 1,
                       utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

// A tool result line of about `textBytes` of text.
inline void appendUser(std::string& out, Words& words, const std::string& session, const std::string& stamp,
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

// A reply line of about `textBytes` of text whose usage reports `output` tokens.
inline void appendAssistant(std::string& out, Words& words, const std::string& session, const std::string& stamp,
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

// The session id of transcript number `n`.
inline std::string sessionName(std::uint64_t n) {
    return fmt::format("3d2c{:08x}-1b7a-4c1e-9f10-5a6b7c8d9e0f", n);
}

// A fresh folder under the temporary folder.
inline std::filesystem::path makeScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrovan-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A history of Claude Code transcripts under `home` (its projects folder).
struct History {
    std::filesystem::path home;
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t replies = 0;
    std::int64_t expectedTotal = 0;
};

// A heavy agent user's history: `transcripts` short sessions of a few
// kilobytes in `folders` project folders, all written today: a couple of
// replies each, each between tool results.
inline History generateHistory(const std::filesystem::path& home, std::uint64_t transcripts, std::uint64_t folders) {
    History history;
    history.home = home;
    const std::string stamp = isoNow();
    Words words(0x6A09E667F3BCC909ull);
    std::string out;
    std::uint64_t message = 1;
    for (std::uint64_t f = 0; f < transcripts; ++f) {
        const std::filesystem::path folder =
            history.home / "projects" / fmt::format("-home-me-src-project{}", f % folders);
        if (f < folders) {
            std::filesystem::create_directories(folder);
        }
        const std::string session = sessionName(f);
        out.clear();
        const std::uint64_t replies = 1 + words.below(4);
        for (std::uint64_t r = 0; r < replies; ++r) {
            appendUser(out, words, session, stamp, 200 + words.below(1500));
            const auto output = static_cast<std::int64_t>(1 + words.below(800));
            appendAssistant(out, words, session, stamp, 100 + words.below(1500), output, message++);
            history.expectedTotal += output;
        }
        writeFile(folder / (session + ".jsonl"), out);
        history.bytes += out.size();
        history.replies += replies;
        ++history.files;
    }
    return history;
}

// A field of /proc/self/status in kilobytes ("VmRSS", "VmHWM"), or 0.
inline std::uint64_t statusKilobytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
            return std::strtoull(line.c_str() + field.size() + 1, nullptr, 10);
        }
    }
    return 0;
}

// The process's resident memory now and at its peak, in MB.
inline double residentMB() {
    return static_cast<double>(statusKilobytes("VmRSS")) / 1024;
}
inline double peakResidentMB() {
    return static_cast<double>(statusKilobytes("VmHWM")) / 1024;
}

// Bytes the allocator hands out now, and bytes it holds from the system
// (its heaps and its mapped blocks), in MB.
inline double heapInUseMB() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1 << 20);
}
inline double heapHeldMB() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.arena + info.hblkhd) / (1 << 20);
}

// The load average of the last minute.
inline double loadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

}  // namespace kestrovan::bench
