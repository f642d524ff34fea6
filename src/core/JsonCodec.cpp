/*
 * Turns JSON values into C++ types and rejects a wrong type or range with JsonError. Lookup comes
 * first: requiredMember builds on optionalMember, and the member found is then handed to one of
 * the read functions. The narrower integer readers go through readInt64 and add their own range
 * check, while writeDouble guards the way out. Nothing here keeps state between calls.
 */
#include "core/JsonCodec.h"

#include <cmath>
#include <limits>

namespace kestrovan {

const Json& requiredMember(const Json& object, std::string_view key) {
    const Json* member = optionalMember(object, key);
    if (member == nullptr) {
        throw JsonError("missing member \"" + std::string(key) + "\"");
    }
    return *member;
}

const Json* optionalMember(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        throw JsonError("expected an object holding \"" + std::string(key) + "\"");
    }
    const auto found = object.find(std::string(key));
    // A JSON null counts as absent, so {"a": null} and {} both give nullptr for "a".
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    // The pointer refers into object, so it must not outlive it.
    return &*found;
}

namespace {

// 2^63 as a double: the first value above the int64 range.
constexpr double twoTo63 = 9223372036854775808.0;

}  // namespace

std::int64_t readInt64(const Json& value) {
    // Unsigned is tested first because is_number_integer is also true for unsigned values; without
    // this branch 2^63 would come back negative.
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw JsonError("integer out of range");
        }
        return static_cast<std::int64_t>(unsignedValue);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number) || std::floor(number) != number) {
            throw JsonError("expected an integer, found a fraction");
        }
        // -2^63 fits and passes, 2^63 does not. The upper test uses >= because 2^63 - 1 has no
        // exact double, and casting a double outside the range is undefined behaviour.
        if (number < -twoTo63 || number >= twoTo63) {
            throw JsonError("integer out of range");
        }
        return static_cast<std::int64_t>(number);
    }
    throw JsonError("expected an integer");
}

int readInt(const Json& value) {
    const std::int64_t number = readInt64(value);
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        throw JsonError("integer out of range");
    }
    return static_cast<int>(number);
}

std::uint32_t readUInt32(const Json& value) {
    const std::int64_t number = readInt64(value);
    if (number < 0 || number > std::numeric_limits<std::uint32_t>::max()) {
        throw JsonError("integer out of range");
    }
    return static_cast<std::uint32_t>(number);
}

std::uint64_t readUInt64(const Json& value) {
    // Returned directly, since readInt64 would reject values from 2^63 upwards.
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number) || std::floor(number) != number) {
            throw JsonError("expected an integer, found a fraction");
        }
        // The bound is 2^64, which a double holds exactly.
        if (number < 0 || number >= 2 * twoTo63) {
            throw JsonError("integer out of range");
        }
        return static_cast<std::uint64_t>(number);
    }
    const std::int64_t number = readInt64(value);
    if (number < 0) {
        throw JsonError("integer out of range");
    }
    return static_cast<std::uint64_t>(number);
}

double readDouble(const Json& value) {
    // Integers pass too: 3 reads as 3.0, and beyond 2^53 some are rounded.
    if (!value.is_number()) {
        throw JsonError("expected a number");
    }
    return value.get<double>();
}

bool readBool(const Json& value) {
    if (!value.is_boolean()) {
        throw JsonError("expected true or false");
    }
    return value.get<bool>();
}

std::string readString(const Json& value) {
    if (!value.is_string()) {
        throw JsonError("expected a text");
    }
    return value.get<std::string>();
}

Json writeDouble(double value) {
    // nlohmann would dump NaN or infinity as null, which requiredMember treats as missing.
    if (!std::isfinite(value)) {
        throw JsonError("cannot write a non-finite number");
    }
    return Json(value);
}

}  // namespace kestrovan
