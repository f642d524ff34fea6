#pragma once

// User defaults kept in one JSON file, by default
// $XDG_CONFIG_HOME/Kestrovan/defaults.json. The file is read once when the
// store is made and rewritten atomically after every change. Each value is
// stored with its type, so a value reads back as the type it was set with.
//
// An entry whose value cannot be read (a damaged value, or a type this build
// does not know, written by a newer one) reads as absent, so its key's
// fallback applies, and is written back unchanged with the other entries
// until that key is set or removed. Only a file that cannot be read at all or
// is not a JSON object is set aside, as
// "defaults.json.broken-<yyyyMMdd-HHmmss>", and the store starts empty; when
// it cannot be set aside, the store keeps its changes in memory and leaves the
// file alone.

#include "platform/MemoryUserDefaults.h"

#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

namespace kestrovan {

class FileUserDefaults final : public MemoryUserDefaults {
public:
    explicit FileUserDefaults(std::filesystem::path file);

    // $XDG_CONFIG_HOME/Kestrovan/defaults.json (~/.config/Kestrovan/ by default).
    static std::filesystem::path standardFile();

    // The store of `file` that every part of the process shares while one is
    // alive, made when none is. Each store rewrites the whole file from what
    // it holds, so two stores of one file would undo each other's changes.
    static std::shared_ptr<FileUserDefaults> shared(const std::filesystem::path& file);

    const std::filesystem::path& file() const { return file_; }
    // Where a damaged file was set aside at load, or empty.
    const std::filesystem::path& setAside() const { return setAside_; }
    // The error of the latest write, if it failed (the next change tries again).
    std::error_code lastWriteError() const;

private:
    void load();
    // Rewrites the file.
    void changed() override;
    bool forget(std::string_view key) override;

    std::filesystem::path file_;
    // The entries that could not be read, as their JSON text, by key.
    std::map<std::string, std::string, std::less<>> unread_;
    std::filesystem::path setAside_;
    bool writable_ = true;
    std::error_code lastWriteError_;
};

}  // namespace kestrovan
