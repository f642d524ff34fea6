#pragma once

// Byte classes of JSON text, shared by the readings of whole lines and the
// piecewise check of long ones. The classes 32 bytes at a time are only for
// x86-64 processors with AVX2; callers test for it at run time.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrovan::string_bytes {

// JSON's white space between tokens.
inline bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the next quotation mark, backslash or control character is at or
// after `at`, or `size` when there is none. `padded`: at least 15 readable
// bytes follow `size`, so that the search goes 16 bytes at a time to the end.
template <bool padded = false>
std::size_t nextSpecial(const char* data, std::size_t at, std::size_t size) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1f);
    for (; padded ? at < size : at + 16 <= size; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(bytes, lastControl), lastControl);
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)), control);
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) {
            const std::size_t found = at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
            return padded && found > size ? size : found;
        }
    }
    if constexpr (padded) {
        return size;
    }
#endif
    for (; at < size; ++at) {
        const auto c = static_cast<unsigned char>(data[at]);
        if (c == '"' || c == '\\' || c < 0x20) {
            return at;
        }
    }
    return size;
}

}  // namespace kestrovan::string_bytes

#if defined(__x86_64__)

#include <immintrin.h>

namespace kestrovan::string_bytes {

// One bit per byte of two 32-byte halves.
__attribute__((target("avx2"))) inline std::uint64_t maskOf(__m256i low, __m256i high) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(low))) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32);
}

// Bytes of a set, found by looking up both halves of each byte: a byte is in
// the set when the classes of its low and high halves share a bit.
__attribute__((target("avx2"))) inline __m256i inSet(__m256i bytes, __m256i lowClasses, __m256i highClasses) {
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i low = _mm256_shuffle_epi8(lowClasses, _mm256_and_si256(bytes, nibble));
    const __m256i high = _mm256_shuffle_epi8(highClasses, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
    return _mm256_xor_si256(_mm256_cmpeq_epi8(_mm256_and_si256(low, high), _mm256_setzero_si256()),
                            _mm256_set1_epi8(-1));
}

// What may follow a backslash: " / \\ b f n r t u. Classes by high half:
// 1 for 0x2_, 2 for 0x5_, 4 for 0x6_, 8 for 0x7_.
__attribute__((target("avx2"))) inline __m256i escapeChars(__m256i bytes) {
    const __m256i low = _mm256_setr_epi8(0, 0, 1 | 4 | 8, 0, 8, 8, 4, 0, 0, 0, 0, 0, 2, 0, 4, 1,  //
                                         0, 0, 1 | 4 | 8, 0, 8, 8, 4, 0, 0, 0, 0, 0, 2, 0, 4, 1);
    const __m256i high = _mm256_setr_epi8(0, 0, 1, 0, 0, 2, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                          0, 0, 1, 0, 0, 2, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0);
    return inSet(bytes, low, high);
}

// 0-9, a-f and A-F. Classes: 1 for digits (0x3_), 2 for letters (0x4_, 0x6_).
__attribute__((target("avx2"))) inline __m256i hexChars(__m256i bytes) {
    const __m256i low = _mm256_setr_epi8(1, 1 | 2, 1 | 2, 1 | 2, 1 | 2, 1 | 2, 1 | 2, 1, 1, 1, 0, 0, 0, 0, 0, 0,  //
                                         1, 1 | 2, 1 | 2, 1 | 2, 1 | 2, 1 | 2, 1 | 2, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    const __m256i high = _mm256_setr_epi8(0, 0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                          0, 0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    return inSet(bytes, low, high);
}

// The escaped bytes of a 64-byte block: a backslash escapes the next byte
// unless it is itself escaped. `in` is 1 when the block's first byte is
// escaped by the block before; `out` becomes the same for the next block.
inline std::uint64_t escapedBytesFrom(std::uint64_t backslash, std::uint64_t in, std::uint64_t& out) {
    constexpr std::uint64_t even = 0x5555555555555555ull;
    backslash &= ~in;
    const std::uint64_t followsEscape = (backslash << 1) | in;
    const std::uint64_t oddStarts = backslash & ~even & ~followsEscape;
    std::uint64_t evenStarts = 0;
    out = __builtin_add_overflow(oddStarts, backslash, &evenStarts) ? 1 : 0;
    return (even ^ (evenStarts << 1)) & followsEscape;
}

// The same with `carry` going in and out. Both answers are worked out from
// the block alone and the carry only picks one, so that a block does not
// wait for the one before it.
inline std::uint64_t escapedBytes(std::uint64_t backslash, std::uint64_t& carry) {
    std::uint64_t outIfNot = 0;
    std::uint64_t outIfEscaped = 0;
    const std::uint64_t ifNot = escapedBytesFrom(backslash, 0, outIfNot);
    const std::uint64_t ifEscaped = escapedBytesFrom(backslash, 1, outIfEscaped);
    const bool escapedIn = carry != 0;
    carry = escapedIn ? outIfEscaped : outIfNot;
    return escapedIn ? ifEscaped : ifNot;
}

// Bytes that must be hexadecimal digits after the "u" bytes in `unicode`;
// `carry` holds those of the next block.
inline std::uint64_t digitsAfter(std::uint64_t unicode, std::uint64_t& carry) {
    const std::uint64_t digits = (unicode << 1) | (unicode << 2) | (unicode << 3) | (unicode << 4) | carry;
    carry = (unicode >> 63) | (unicode >> 62) | (unicode >> 61) | (unicode >> 60);
    return digits;
}

}  // namespace kestrovan::string_bytes

#endif
