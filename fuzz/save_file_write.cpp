// Arbitrary bytes as a save file: whatever save the store reads from them, it writes as bytes
// that read back to the same save.
#include "core/SaveStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrovan;
    const SaveStore::ReadResult read = SaveStore::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read.ok()) {
        return 0;
    }
    const SaveStore::ReadResult again = SaveStore::decode(SaveStore::encode(*read.file));
    if (!again.ok() || !(*again.file == *read.file)) {
        std::abort();
    }
    return 0;
}
