#pragma once

// The save folder: save.json, the next save save.json.new, the backup
// save.bak, and damaged files set aside as <name>.broken-<yyyyMMdd-HHmmss>
// (with "-2", "-3", ... on a clash). Writes are crash-safe: the new file is
// complete and flushed before it replaces anything, and a damaged file is
// never deleted or overwritten.

#include "core/IsoDate.h"
#include "core/LoadResult.h"
#include "core/SaveFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrovan {

class SaveStore {
public:
    // Thrown by write when a file in the folder carries a version newer than
    // this program knows.
    class Failure : public std::runtime_error {
    public:
        static Failure wouldOverwriteNewerSave(std::int64_t version);
        std::int64_t version() const { return version_; }

    private:
        Failure(std::int64_t version, const std::string& what) : std::runtime_error(what), version_(version) {}
        std::int64_t version_;
    };

    // Files larger than this are not read.
    static constexpr std::size_t maxFileBytes = std::size_t{64} * 1024 * 1024;

    explicit SaveStore(std::filesystem::path directory);

    // $XDG_DATA_HOME/Kestrovan, or ~/.local/share/Kestrovan when it is unset,
    // empty or not absolute. Does not create the folder. Throws
    // std::runtime_error when the user has no home folder at all.
    static std::filesystem::path standardDirectory();

    const std::filesystem::path& directory() const { return directory_; }

    // Writes `file` as save.json, keeping the previous good save as save.bak.
    // Throws Failure before touching anything when a newer save is present,
    // JsonError when the file cannot be encoded, and std::system_error for
    // the first failing file operation.
    void write(const SaveFile& file) const;

    // Loads the best save there is, setting damaged files aside under a stamp
    // of `now`. Never throws.
    LoadResult load(Date now) const;

    // save.json alone, when it is good. Touches no file.
    std::optional<SaveFile> peek() const;

    // What the bytes of one save file hold: the save lifted to the current
    // version (ok), the version of a save newer than this program (tooNew),
    // or neither (unusable).
    struct ReadResult {
        std::optional<SaveFile> file;
        std::optional<std::int64_t> tooNew;
        bool ok() const { return file.has_value(); }
    };
    // Reads a save file's bytes the way load, write and peek read each file:
    // one parse, older versions lifted in place. Never throws.
    static ReadResult decode(std::string_view bytes);
    // The bytes write puts in a save file for `file`; throws JsonError when
    // the file cannot be encoded.
    static std::string encode(const SaveFile& file);

private:
    ReadResult read(const std::filesystem::path& file) const;
    std::filesystem::path moveAside(const std::filesystem::path& file, const std::string& stamp) const;

    std::filesystem::path directory_;
};

}  // namespace kestrovan
