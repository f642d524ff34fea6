/*
 * Pins down the JSON readers and the saturating integer helpers. JSON text is parsed and handed to
 * a typed reader, which returns the exact value or throws JsonError. The saturating functions stop
 * at the nearer end of the 64-bit range instead of wrapping.
 */
#include "core/JsonCodec.h"
#include "core/Saturating.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace kestrovan {
namespace {

TEST(JsonCodec, IntegersAreReadStrictly) {
    EXPECT_EQ(readInt64(Json::parse("3")), 3);
    // A decimal point is accepted as long as the value is whole.
    EXPECT_EQ(readInt64(Json::parse("3.0")), 3);
    EXPECT_EQ(readInt64(Json::parse("-9223372036854775808")), std::numeric_limits<std::int64_t>::min());
    // 9223372036854775808 is one above the int64 maximum, so it has to throw rather than wrap to a
    // negative number.
    for (const char* bad : {"3.5", "9223372036854775808", "1e300", "\"3\"", "true", "null", "[]"}) {
        EXPECT_THROW(readInt64(Json::parse(bad)), JsonError) << bad;
    }
    EXPECT_THROW(readInt(Json::parse("2147483648")), JsonError);
    EXPECT_EQ(readUInt64(Json::parse("18446744073709551615")), std::numeric_limits<std::uint64_t>::max());
    EXPECT_THROW(readUInt64(Json::parse("-1")), JsonError);
}

TEST(JsonCodec, MembersAndOtherTypes) {
    const Json object = Json::parse(R"({"a": 1, "b": null, "c": "x", "d": true, "e": 2})");
    EXPECT_EQ(readInt(requiredMember(object, "a")), 1);
    EXPECT_THROW(requiredMember(object, "b"), JsonError);
    EXPECT_THROW(requiredMember(object, "z"), JsonError);
    // A null member counts as missing: the optional look-up gives nullptr where the required one
    // throws.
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
        // The bits are compared because -0.0 == 0.0, so a lost sign would pass a plain comparison.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(readDouble(Json::parse(text))), std::bit_cast<std::uint64_t>(value))
            << text;
    }
    EXPECT_THROW(writeDouble(std::nan("")), JsonError);
    EXPECT_THROW(writeDouble(std::numeric_limits<double>::infinity()), JsonError);
}

TEST(Saturating, StopsAtTheEnds) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(saturatingAdd(max, 1), max);
    EXPECT_EQ(saturatingAdd(min, -1), min);
    EXPECT_EQ(saturatingAdd(2, 3), 5);
    EXPECT_EQ(saturatingSub(min, 1), min);
    EXPECT_EQ(saturatingMul(max, -2), min);
    // Two negative factors overflow upwards: the sign of the true product picks the end.
    EXPECT_EQ(saturatingMul(-max, -2), max);
    EXPECT_EQ(saturatingToInt64(1e300), max);
    EXPECT_EQ(saturatingToInt64(-1e300), min);
    EXPECT_EQ(saturatingToInt64(std::nan("")), 0);
    // Truncates towards zero; flooring would give -3.
    EXPECT_EQ(saturatingToInt64(-2.7), -2);
}

}  // namespace
}  // namespace kestrovan
