// One migration step on arbitrary documents: the first byte is the version to lift from ('1'
// for version 1; any other byte is some other, often unknown, version), the rest the document.
// The step may refuse, never crash, and a lifted document carries the next version.
#include "base/JsonCodec.h"
#include "core/SaveMigrations.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrovan;
    if (size == 0) {
        return 0;
    }
    const std::int64_t version = static_cast<std::int64_t>(data[0]) - '0';
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    Json document = parseWithinDepth(bytes, SaveMigrations::maxDepth);
    if (document.is_discarded()) {
        return 0;
    }
    try {
        SaveMigrations::liftOneStep(document, version);
    } catch (const SaveMigrations::Failure&) {
        return 0;
    }
    const Json* lifted = optionalMember(document, "version");
    if (lifted == nullptr || readInt64(*lifted) != version + 1) {
        std::abort();
    }
    return 0;
}
