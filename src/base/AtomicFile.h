#pragma once

// The few file operations the game's own files need: whole-file writes that
// either land completely or not at all, bounded reads, and moves that never
// overwrite.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace kestrovan {

// Writes `bytes` to a fresh sibling file, flushes it to disk, renames it over
// `path` and flushes the folder, so a crash leaves either the old or the new
// file. The folder must exist. New files get `permissions` less the process's
// umask: by default readable by their owner only, the game's own files; a file
// the user saves for themselves passes 0666 to get their usual permissions.
// Temporary files that a crashed writer left beside `path` are removed first.
std::error_code writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                    unsigned permissions = 0600);

// The same write with the bytes made piece by piece: `write` hands each piece
// in turn to `put`, so that a large file is never held whole in memory. An
// exception from `write` leaves the file as it was and goes on to the caller.
using PutPiece = std::function<void(std::string_view piece)>;
std::error_code writeFileAtomicallyInPieces(const std::filesystem::path& path,
                                            const std::function<void(const PutPiece& put)>& write,
                                            unsigned permissions = 0600);

// Reads a whole regular file of at most `maxBytes` into `out`. Fails with
// file_too_large for a larger file, invalid_argument for anything but a
// regular file, and the system's error otherwise.
std::error_code readFileLimited(const std::filesystem::path& path, std::size_t maxBytes, std::string& out);

// Renames `from` to `to` unless `to` exists (then file_exists), flushing the folder.
std::error_code renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes a folder's entries to disk.
std::error_code syncDirectory(const std::filesystem::path& directory);

}  // namespace kestrovan
