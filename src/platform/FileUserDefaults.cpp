/*
 * Keeps typed settings in memory and mirrors them in one JSON file: `load` reads it whole at
 * construction and `changed` writes it whole again. Entries that cannot be decoded stay in
 * `unread_` as JSON text and are written back with the rest, so saving does not lose them. A file
 * that is damaged as a whole is renamed aside. If that fails, writing is switched off so that the
 * file is not replaced. `shared` hands out one store per path, so its users work on the same
 * values.
 */
#include "platform/FileUserDefaults.h"

#include "base/AtomicFile.h"
#include "base/JsonCodec.h"
#include "platform/UserHome.h"

#include <fmt/format.h>

#include <array>
#include <ctime>
#include <map>
#include <mutex>

namespace kestrovan {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t maxFileBytes = 16u << 20;
constexpr std::string_view base64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes make 24 bits, written as four digits of 6 bits; missing bytes at the end become '='.
// The single byte 0x4D gives the group 0x4D0000, whose first two digits are 19 and 16: "TQ==".
std::string encodeBase64(const Bytes& bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes need 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t left = bytes.size() - at;
        std::uint32_t group = static_cast<std::uint32_t>(bytes[at]) << 16;
        if (left > 1) group |= static_cast<std::uint32_t>(bytes[at + 1]) << 8;
        if (left > 2) group |= bytes[at + 2];
        text += base64Digits[(group >> 18) & 63];
        text += base64Digits[(group >> 12) & 63];
        text += left > 1 ? base64Digits[(group >> 6) & 63] : '=';
        text += left > 2 ? base64Digits[group & 63] : '=';
    }
    return text;
}

// The reverse of `encodeBase64`. Empty text gives no bytes; malformed text throws, which `load`
// catches for that entry alone.
Bytes decodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) {
        throw JsonError("data is not base64");
    }
    Bytes bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        std::uint32_t group = 0;
        int padding = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char digit = text[at + i];
            std::uint32_t value = 0;
            // Padding counts only in the last two places of the last group. Elsewhere '=' fails
            // the digit search, and a digit after padding is refused too, as in "TQ=A".
            if (digit == '=' && at + 4 == text.size() && i >= 2) {
                ++padding;
            } else {
                const auto found = base64Digits.find(digit);
                if (found == std::string_view::npos || padding > 0) {
                    throw JsonError("data is not base64");
                }
                value = static_cast<std::uint32_t>(found);
            }
            // Padding shifts in zero bits, so "TQ==" gives 0x4D0000 again; with two paddings only
            // the top byte, 0x4D, is kept.
            group = (group << 6) | value;
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2) bytes.push_back(static_cast<std::uint8_t>((group >> 8) & 255));
        if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(group & 255));
    }
    return bytes;
}

// Each value is a one-member object naming its type.
Json encodeValue(const DefaultsValue& value) {
    // The tag keeps integer 1 and double 1 apart on the way back. A type added to the variant
    // needs its own branch here and in `decodeValue`, since the last branch treats whatever
    // remains as bytes.
    return std::visit(
        [](const auto& stored) -> Json {
            using T = std::decay_t<decltype(stored)>;
            if constexpr (std::is_same_v<T, bool>) {
                return Json{{"bool", stored}};
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return Json{{"integer", stored}};
            } else if constexpr (std::is_same_v<T, double>) {
                return Json{{"double", writeDouble(stored)}};
            } else if constexpr (std::is_same_v<T, std::string>) {
                return Json{{"string", stored}};
            } else {
                return Json{{"data", encodeBase64(stored)}};
            }
        },
        value);
}

DefaultsValue decodeValue(const Json& json) {
    if (!json.is_object() || json.size() != 1) {
        throw JsonError("a stored value must be an object with one member");
    }
    const auto member = json.begin();
    const std::string& type = member.key();
    const Json& stored = member.value();
    // Naming the alternative leaves no room for an implicit conversion to choose another one.
    if (type == "bool") return DefaultsValue(std::in_place_type<bool>, readBool(stored));
    if (type == "integer") return DefaultsValue(std::in_place_type<std::int64_t>, readInt64(stored));
    if (type == "double") return DefaultsValue(std::in_place_type<double>, readDouble(stored));
    if (type == "string") return DefaultsValue(std::in_place_type<std::string>, readString(stored));
    if (type == "data") return DefaultsValue(std::in_place_type<Bytes>, decodeBase64(readString(stored)));
    throw JsonError("unknown value type \"" + type + "\"");
}

std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // The format yields 15 characters and a terminator, which fit in 32.
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", &local);
    return text.data();
}

}  // namespace

FileUserDefaults::FileUserDefaults(fs::path file) : file_(std::move(file)) {
    load();
}

fs::path FileUserDefaults::standardFile() {
    return configHomeDirectory() / "Kestrovan" / "defaults.json";
}

std::shared_ptr<FileUserDefaults> FileUserDefaults::shared(const fs::path& file) {
    static std::mutex guard;
    // Weak references, so a store ends with its last user; the slot stays and is filled again on
    // the next request.
    static std::map<fs::path, std::weak_ptr<FileUserDefaults>> stores;
    std::error_code error;
    // Different spellings of a path share a key: "a/../b.json" and "b.json" match. Symbolic links
    // are not resolved.
    fs::path key = fs::absolute(file, error).lexically_normal();
    if (error) {
        key = file.lexically_normal();
    }
    // Held while the store is built as well, so two threads asking for the same new path cannot
    // each load it.
    const std::lock_guard lock(guard);
    std::weak_ptr<FileUserDefaults>& slot = stores[key];
    std::shared_ptr<FileUserDefaults> store = slot.lock();
    if (!store) {
        store = std::make_shared<FileUserDefaults>(file);
        slot = store;
    }
    return store;
}

void FileUserDefaults::load() {
    std::string bytes;
    const auto readError = readFileLimited(file_, maxFileBytes, bytes);
    if (readError == std::errc::no_such_file_or_directory) {
        // A missing file is a normal first start: no values, and writing stays on.
        return;
    }
    if (!readError) {
        try {
            const Json document = Json::parse(bytes);
            if (!document.is_object()) {
                throw JsonError("defaults must be an object");
            }
            for (const auto& [key, stored] : document.items()) {
                // The inner try confines a bad entry to itself; the other entries still load.
                try {
                    values_.emplace(key, decodeValue(stored));
                } catch (const std::exception&) {
                    unread_.emplace(key, stored.dump());
                }
            }
            return;
        } catch (const std::exception&) {
            // damaged: set aside below
        }
    }
    const std::string stem = file_.filename().string() + ".broken-" + timeStamp();
    // Reached when the file could not be read or is not a JSON object. A taken name leads to the
    // next one, with "-1" to "-99" appended; a different error ends the attempts.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto target = file_.parent_path() / (attempt == 0 ? stem : fmt::format("{}-{}", stem, attempt));
        const auto error = renameNoReplace(file_, target);
        if (!error) {
            setAside_ = target;
            return;
        }
        if (error != std::errc::file_exists) {
            break;
        }
    }
    // The file is still in its place, so a later save would overwrite it.
    writable_ = false;
}

// Drops an undecoded entry so that it is no longer written back; returns whether there was one.
bool FileUserDefaults::forget(std::string_view key) {
    const auto found = unread_.find(key);
    if (found == unread_.end()) {
        return false;
    }
    unread_.erase(found);
    return true;
}

std::error_code FileUserDefaults::lastWriteError() const {
    std::lock_guard lock(mutex_);
    return lastWriteError_;
}

// Takes no lock itself, though `lastWriteError` reads the same field under `mutex_`, so the caller
// must hold it.
void FileUserDefaults::changed() {
    if (!writable_) {
        lastWriteError_ = std::make_error_code(std::errc::read_only_file_system);
        return;
    }
    Json document = Json::object();
    for (const auto& [key, text] : unread_) {
        document[key] = Json::parse(text);
    }
    // Written after the undecoded entries, so a current value wins over an old entry with the same
    // key.
    for (const auto& [key, value] : values_) {
        document[key] = encodeValue(value);
    }
    std::error_code error;
    fs::create_directories(file_.parent_path(), error);
    if (!error) {
        error = writeFileAtomically(file_, document.dump(2) + "\n");
    }
    // Also stored on success, which clears the error of an earlier attempt.
    lastWriteError_ = error;
}

}  // namespace kestrovan
