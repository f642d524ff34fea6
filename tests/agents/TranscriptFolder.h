#pragma once

// A temporary agent home folder for the reader tests, with helpers that write
// transcript files and set their modification dates.

#include "agents/LogTimestamp.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace kestrovan::testing {

inline std::chrono::system_clock::time_point at(std::string_view iso) {
    const auto parsed = LogTimestamp::date(iso);
    EXPECT_TRUE(parsed.has_value()) << iso;
    return parsed.value_or(std::chrono::system_clock::time_point{});
}

class TranscriptFolder {
public:
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path path(std::string_view relative) const { return root_ / relative; }

    // Writes (or, with append, extends) the file and sets its modification date.
    void write(std::string_view relative, std::string_view bytes, std::chrono::system_clock::time_point modified,
               bool append = false) const {
        const std::filesystem::path file = path(relative);
        std::filesystem::create_directories(file.parent_path());
        {
            std::ofstream out(file, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        touch(relative, modified);
    }

    void touch(std::string_view relative, std::chrono::system_clock::time_point modified) const {
        const auto nanoseconds =
            std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
        timespec times[2];
        times[0].tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
        times[0].tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
        times[1] = times[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << relative;
    }

    void folder(std::string_view relative) const { std::filesystem::create_directories(path(relative)); }

private:
    TempFolder folder_;
    std::filesystem::path root_ = folder_.path();
};

}  // namespace kestrovan::testing
