#include "agents/Sha256.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace kestrovan {
namespace {

std::string hex(const std::array<std::uint8_t, 32>& digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : digest) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0f];
    }
    return text;
}

TEST(Sha256Test, KnownDigest) {
    EXPECT_EQ(hex(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Every length around the block size and its padding limit, and beyond one
// block, against the system's crypto library.
TEST(Sha256Test, MatchesTheCryptoLibraryAtEveryLength) {
    std::string text;
    for (std::size_t length = 0; length <= 300; ++length) {
        std::array<std::uint8_t, 32> expected{};
        unsigned int size = 0;
        ASSERT_EQ(EVP_Digest(text.data(), text.size(), expected.data(), &size, EVP_sha256(), nullptr), 1);
        ASSERT_EQ(size, 32u);
        EXPECT_EQ(hex(sha256(text)), hex(expected)) << "length " << length;
        text += static_cast<char>('a' + (length * 7 + 3) % 26 + (length % 5 == 0 ? 128 : 0));
    }
}

}  // namespace
}  // namespace kestrovan
