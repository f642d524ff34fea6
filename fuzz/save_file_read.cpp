// Arbitrary bytes as one file of the save folder, read the way the store reads every file:
// it may refuse them, never crash, and a save it accepts writes and reads back to the same save.
#include "core/SaveStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrovan;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const SaveStore::ReadResult read = SaveStore::decode(bytes);
    if (read.tooNew.has_value() && *read.tooNew <= SaveFile::currentVersion) {
        std::abort();
    }
    if (!read.ok()) {
        return 0;
    }
    if (read.file->version != SaveFile::currentVersion) {
        std::abort();  // an older save is lifted before it is read
    }
    const SaveStore::ReadResult again = SaveStore::decode(toJson(*read.file).dump());
    if (!again.ok() || !(*again.file == *read.file)) {
        std::abort();
    }
    return 0;
}
