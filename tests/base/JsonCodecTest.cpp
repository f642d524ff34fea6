/*
 * Checks the strict JSON readers and writers, the depth-limited parser and the saturating
 * arithmetic at the edges of their ranges. Readers either return the exact value or throw
 * JsonError, while parseWithinDepth reports a bad or too deep text as a discarded value. The
 * parser is compared with the library's own on the same texts, and only then tested for its limit.
 * The saturating functions never signal overflow in these cases; they return the nearest end of
 * the 64-bit range.
 */
#include "base/JsonCodec.h"
#include "base/Saturating.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace kestrovan {
namespace {

TEST(JsonCodec, IntegersAreReadStrictly) {
    EXPECT_EQ(readInt64(Json::parse("3")), 3);
    // A number written as a fraction is accepted as long as its value is whole, so 3.0 reads as 3
    // while 3.5 below is refused.
    EXPECT_EQ(readInt64(Json::parse("3.0")), 3);
    EXPECT_EQ(readInt64(Json::parse("-9223372036854775808")), std::numeric_limits<std::int64_t>::min());
    for (const char* bad : {"3.5", "9223372036854775808", "1e300", "\"3\"", "true", "null", "[]"}) {
        EXPECT_THROW(readInt64(Json::parse(bad)), JsonError) << bad;
    }
    // One more than the largest 32-bit int, so the value is refused instead of being cut down.
    EXPECT_THROW(readInt(Json::parse("2147483648")), JsonError);
    EXPECT_EQ(readUInt64(Json::parse("18446744073709551615")), std::numeric_limits<std::uint64_t>::max());
    EXPECT_THROW(readUInt64(Json::parse("-1")), JsonError);
}

TEST(JsonCodec, MembersAndOtherTypes) {
    const Json object = Json::parse(R"({"a": 1, "b": null, "c": "x", "d": true, "e": 2})");
    EXPECT_EQ(readInt(requiredMember(object, "a")), 1);
    EXPECT_THROW(requiredMember(object, "b"), JsonError);
    EXPECT_THROW(requiredMember(object, "z"), JsonError);
    // A null member counts as absent: the optional lookup gives nullptr and the required one
    // throws, just as for the missing "z".
    EXPECT_EQ(optionalMember(object, "b"), nullptr);
    EXPECT_EQ(readString(requiredMember(object, "c")), "x");
    EXPECT_TRUE(readBool(requiredMember(object, "d")));
    EXPECT_EQ(readDouble(requiredMember(object, "e")), 2.0);
    EXPECT_THROW(readBool(requiredMember(object, "a")), JsonError);
    EXPECT_THROW(requiredMember(Json::array(), "a"), JsonError);
}

TEST(JsonCodec, DoublesRoundTripAndNonFiniteIsRefused) {
    for (double value : {0.1, 93.6, 79.885, 1e-300, 1.7976931348623157e308, 3.0, -0.0}) {
        const std::string text = writeDouble(value).dump();
        // The bits are compared because -0.0 == 0.0 is true, so a plain comparison would miss a
        // lost sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(readDouble(Json::parse(text))), std::bit_cast<std::uint64_t>(value))
            << text;
    }
    EXPECT_THROW(writeDouble(std::nan("")), JsonError);
    EXPECT_THROW(writeDouble(std::numeric_limits<double>::infinity()), JsonError);
}

TEST(JsonCodec, ParsingWithinADepthReadsWhatParseReads) {
    // Whatever the plain parser makes of a text, the bounded one makes the same.
    for (const char* text : {
             R"({"b": [1, -2, 18446744073709551615, 2.5e3, "x\u00e9", true, null], "a": {"c": {}}})",
             R"({"k": 1, "k": [2], "j": {"k": 3, "k": 4}})",  // repeated members keep the last value
             R"([[], [[{}]], {"": [[]]}])",
             " 7 ",
             "\"[[[{{\"",
             "{\"a\": 1} x",  // something after the document
             "[1, 2",
             "{\"a\" 1}",
             "1e999",  // a number too large for a double
             "",
             "[\"\\ud800\"]",
         }) {
        // The last argument turns exceptions off, so a bad text gives a discarded value that can
        // be compared with the bounded parser's.
        const Json plain = Json::parse(text, nullptr, false);
        const Json bounded = parseWithinDepth(text, 8);
        EXPECT_EQ(bounded.is_discarded(), plain.is_discarded()) << text;
        if (!plain.is_discarded()) {
            EXPECT_EQ(bounded, plain) << text;
            // The library's == treats 1 and 1.0 as equal; the printed text tells them apart.
            EXPECT_EQ(bounded.dump(), plain.dump()) << text;
        }
    }

    // Arrays and objects count alike; brackets inside strings do not count.
    const auto nested = [](int depth, const char* inner) {
        // Builds alternating arrays and objects around inner. Depth 3 with "1" gives [{"k":[1]}].
        // The closing loop runs backwards so that each bracket matches its opener.
        std::string text;
        for (int i = 0; i < depth; ++i) {
            text += i % 2 == 0 ? "[" : "{\"k\":";
        }
        text += inner;
        for (int i = depth - 1; i >= 0; --i) {
            text += i % 2 == 0 ? "]" : "}";
        }
        return text;
    };
    EXPECT_FALSE(parseWithinDepth(nested(256, "1"), 256).is_discarded());
    EXPECT_TRUE(parseWithinDepth(nested(257, "1"), 256).is_discarded());
    EXPECT_FALSE(parseWithinDepth(nested(3, "\"[[[[{{{{\""), 3).is_discarded());
    EXPECT_TRUE(parseWithinDepth(nested(4, "0"), 3).is_discarded());
    // A bare value has depth 0, so it passes even a limit of 0, while an empty array already
    // counts as one level.
    EXPECT_FALSE(parseWithinDepth("5", 0).is_discarded());
    EXPECT_TRUE(parseWithinDepth("[]", 0).is_discarded());
}

TEST(Saturating, StopsAtTheEnds) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(saturatingAdd(max, 1), max);
    EXPECT_EQ(saturatingAdd(min, -1), min);
    EXPECT_EQ(saturatingAdd(2, 3), 5);
    EXPECT_EQ(saturatingSub(min, 1), min);
    // The sign of the true product picks the end: max times -2 goes to min, and -max times -2 to
    // max.
    EXPECT_EQ(saturatingMul(max, -2), min);
    EXPECT_EQ(saturatingMul(-max, -2), max);
    EXPECT_EQ(saturatingToInt64(1e300), max);
    EXPECT_EQ(saturatingToInt64(-1e300), min);
    // NaN has no nearest end and becomes 0. Ordinary fractions are cut towards zero, so -2.7 gives
    // -2 and not -3.
    EXPECT_EQ(saturatingToInt64(std::nan("")), 0);
    EXPECT_EQ(saturatingToInt64(-2.7), -2);
}

}  // namespace
}  // namespace kestrovan
