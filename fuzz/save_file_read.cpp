// Arbitrary bytes as one file of the save folder, read the way the store reads every file:
// it may refuse them, never crash, and what it accepts is a save of the current version.
#include "core/SaveStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrovan;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const SaveStore::ReadResult read = SaveStore::decode(bytes);
    if (read.tooNew.has_value() && (*read.tooNew <= SaveFile::currentVersion || read.ok())) {
        std::abort();
    }
    if (read.ok() && read.file->version != SaveFile::currentVersion) {
        std::abort();  // an older save is lifted before it is read
    }
    return 0;
}
