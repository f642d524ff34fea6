// Arbitrary bytes through the save reader, migrations included: it may refuse, never crash.
#include "core/JsonCodec.h"
#include "core/ManaLedger.h"
#include "core/SaveMigrations.h"
#include "core/SaveStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A scratch folder for the input as save.json, removed when the run ends.
struct Scratch {
    Scratch() {
        // mkdtemp writes the chosen name over the six X's, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kestrovan-fuzz-save-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::abort();
        }
        path = pattern;
    }
    ~Scratch() {
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

const std::filesystem::path& folder() {
    // Made at the first call and shared by every later input of the process, so save.json is
    // overwritten on each run.
    static const Scratch scratch;
    return scratch.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrovan;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    { std::ofstream(folder() / "save.json", std::ios::binary | std::ios::trunc) << bytes; }
    (void)SaveStore(folder()).peek();

    // The same bytes are lifted from each version in turn, whatever version they state themselves,
    // so every starting point meets input that does not fit it.
    for (std::int64_t version = 1; version <= SaveFile::currentVersion; ++version) {
        try {
            const Json lifted = Json::parse(SaveMigrations::upgrade(bytes, version));
            (void)readSaveFile(lifted);
        } catch (const std::exception&) {
        }
    }

    // Depth is measured on the raw text first, so input nested too deeply is never built into a
    // tree here.
    if (SaveMigrations::nestingDepth(bytes) <= SaveMigrations::maxDepth) {
        const Json document = Json::parse(bytes, nullptr, false);
        if (!document.is_discarded()) {
            try {
                (void)document.get<ManaLedger>();
            } catch (const JsonError&) {
            }
        }
    }
    return 0;
}
