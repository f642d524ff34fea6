#pragma once

// A temporary folder for tests, with helpers that write and read its files,
// and a temporary setting of an environment variable.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

namespace kestrovan::testing {

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrovan-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "no temporary folder";
        }
        path_ = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // Tests may take the folder's own permissions away; give them back before removing it.
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Sets (or unsets) an environment variable until the end of the scope, then
// gives it its earlier value back (or unsets it when it had none).
class TempEnvironmentVariable {
public:
    TempEnvironmentVariable(std::string name, const std::string& value) : TempEnvironmentVariable(std::move(name)) {
        set(value);
    }
    /// Unset until set.
    explicit TempEnvironmentVariable(std::string name) : name_(std::move(name)) {
        if (const char* earlier = std::getenv(name_.c_str()); earlier != nullptr) {
            earlier_ = earlier;
        }
        unset();
    }
    TempEnvironmentVariable(const TempEnvironmentVariable&) = delete;
    TempEnvironmentVariable& operator=(const TempEnvironmentVariable&) = delete;
    ~TempEnvironmentVariable() {
        if (earlier_) {
            ::setenv(name_.c_str(), earlier_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    void set(const std::string& value) { ::setenv(name_.c_str(), value.c_str(), 1); }
    void unset() { ::unsetenv(name_.c_str()); }

private:
    std::string name_;
    std::optional<std::string> earlier_;
};

inline void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace kestrovan::testing
