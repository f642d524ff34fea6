// Arbitrary text through the art file reader, and every accepted frame through
// the baker in every mode: the reader may refuse, nothing may crash, and what
// it accepts must bake into frames of the promised shapes.
#include "hibit/ArtFile.h"
#include "hibit/FrameTiming.h"
#include "hibit/HiBitBaker.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrovan;
    const ArtFileResult parsed = ArtFile::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (const ArtFileError* error = parsed.error()) {
        if (error->line < 1 || error->message.empty()) {
            std::abort();
        }
        return 0;
    }
    const ArtAnimation& animation = parsed.file()->animation;
    const FrameTiming timing(animation.durations);
    if (timing.keyTimes.size() != timing.durations.size() + 1 || timing.keyTimes.back() != 1) {
        std::abort();
    }
    (void)timing.start(animation.hitAt.value_or(0));
    for (const ArtFrame& frame : animation.frames) {
        if (static_cast<std::int64_t>(frame.rows.size()) != animation.height) {
            std::abort();
        }
        for (const BakeMode mode : allBakeModes) {
            const auto baked = HiBitBaker::bake(frame.rows, mode, frame.remap.value_or(ArtRemap{}));
            if (!baked) {
                continue;
            }
            if (baked->image->width() != baked->width + 2 || baked->image->height() != baked->height + 2 ||
                baked->glowRaw.has_value() != (baked->glow != nullptr)) {
                std::abort();
            }
            (void)HiBitBaker::emissive(*baked);
            (void)HiBitBaker::rimMask(*baked, RimLight::Side::left, RGBA(255, 255, 255, 128));
        }
    }
    return 0;
}
