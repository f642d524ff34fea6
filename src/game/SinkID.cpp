/*
 * Draws a sink key from std::random_device, two 32-bit draws to each 64-bit half, then overwrites
 * the six bits that a version 4 UUID fixes.
 */
#include "game/SinkID.h"

#include <random>

namespace kestrovan {

SinkID SinkID::random() {
    std::random_device device;
    const auto word = [&device] {
        return (static_cast<std::uint64_t>(device()) << 32) | static_cast<std::uint64_t>(device());
    };
    SinkID id{word(), word()};
    id.high = (id.high & ~std::uint64_t{0xF000}) | std::uint64_t{0x4000};          // version 4
    id.low = (id.low & ~(std::uint64_t{0xC} << 60)) | (std::uint64_t{0x8} << 60);  // RFC 4122 variant
    return id;
}

}  // namespace kestrovan
