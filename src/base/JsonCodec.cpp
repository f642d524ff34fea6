/*
 * Reads JSON values strictly, throwing JsonError when a check fails, and parses text under a
 * nesting limit. Required lookups go through the optional one, and the narrower integer readers go
 * through readInt64, so its rules for types and fractions hold for them too. Parsing reports
 * failure differently: the parser's events drive a builder that fills the document in place, and a
 * refusal comes back as a discarded value, not an exception, so callers have to test the result.
 */
#include "base/JsonCodec.h"

#include <cmath>
#include <limits>
#include <utility>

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
    // JSON null counts as absent, so a required member set to null fails like a missing one.
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

namespace {

// 2^63 as a double: the first value above the int64 range.
constexpr double twoTo63 = 9223372036854775808.0;

}  // namespace

std::int64_t readInt64(const Json& value) {
    // This test comes first because is_number_integer is also true for unsigned values; without
    // it, 2^63 would be cast and come back negative.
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
        // 3.0 passes and 3.5 fails. Infinity equals its own floor, so it needs the separate finite
        // test.
        if (!std::isfinite(number) || std::floor(number) != number) {
            throw JsonError("expected an integer, found a fraction");
        }
        // The bounds differ because -2^63 itself fits, while the largest int64, 2^63 - 1, has no
        // exact double and 2^63 is already too big.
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
    // Going through int64 keeps the sign, so -1 is refused and does not wrap to 4294967295.
    const std::int64_t number = readInt64(value);
    if (number < 0 || number > std::numeric_limits<std::uint32_t>::max()) {
        throw JsonError("integer out of range");
    }
    return static_cast<std::uint32_t>(number);
}

std::uint64_t readUInt64(const Json& value) {
    // Unsigned values are taken directly, since readInt64 would refuse those from 2^63 on.
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number) || std::floor(number) != number) {
            throw JsonError("expected an integer, found a fraction");
        }
        if (number < 0 || number >= 2 * twoTo63) {
            throw JsonError("integer out of range");
        }
        return static_cast<std::uint64_t>(number);
    }
    // Signed integers end up here, and so does anything that is not a number, which readInt64
    // rejects.
    const std::int64_t number = readInt64(value);
    if (number < 0) {
        throw JsonError("integer out of range");
    }
    return static_cast<std::uint64_t>(number);
}

double readDouble(const Json& value) {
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
    // The library would write NaN or infinity as null, which optionalMember would then read as
    // absent.
    if (!std::isfinite(value)) {
        throw JsonError("cannot write a non-finite number");
    }
    return Json(value);
}

namespace {

// Builds the document from the parser's events the way Json::parse does (a
// repeated member keeps its last value), stopping at the first container that
// would nest deeper than the limit.
class DepthBoundBuilder {
public:
    DepthBoundBuilder(Json& root, int maxDepth) : root_(root), maxDepth_(maxDepth) {}

    bool null() { return place(nullptr) != nullptr; }
    bool boolean(bool value) { return place(value) != nullptr; }
    bool number_integer(Json::number_integer_t value) { return place(value) != nullptr; }
    bool number_unsigned(Json::number_unsigned_t value) { return place(value) != nullptr; }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return place(value) != nullptr; }
    bool string(Json::string_t& value) { return place(std::move(value)) != nullptr; }
    bool binary(Json::binary_t&) { return false; }  // JSON text has none

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool key(Json::string_t& name) {
        // Finds the earlier member of that name or creates one, so the next value overwrites a
        // repeat. The pointer stays good because map nodes do not move when members are added.
        member_ = &open_.back()->get_ref<Json::object_t&>()[std::move(name)];
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // Puts a value where the document is at: the root, the next element of the
    // open array, or the member just named. Containers below are pointed to
    // from open_ while they fill, and never move: only the innermost one grows.
    template <typename Value>
    Json* place(Value&& value) {
        if (open_.empty()) {
            root_ = Json(std::forward<Value>(value));
            return &root_;
        }
        Json& container = *open_.back();
        if (container.is_array()) {
            auto& elements = container.get_ref<Json::array_t&>();
            elements.emplace_back(std::forward<Value>(value));
            return &elements.back();
        }
        *member_ = Json(std::forward<Value>(value));
        return member_;
    }

    bool open(Json::value_t type) {
        // Counts the containers already open: with maxDepth 2, [[1]] passes and [[[1]]] stops at
        // the third bracket. At 0 only a bare scalar parses.
        if (std::cmp_greater_equal(open_.size(), maxDepth_)) {
            return false;
        }
        // A bare type makes an empty container, placed in its parent first so that later events
        // fill it there.
        open_.push_back(place(type));
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    Json& root_;
    int maxDepth_;
    std::vector<Json*> open_;
    Json* member_ = nullptr;
};

}  // namespace

Json parseWithinDepth(std::string_view text, int maxDepth) {
    Json document;
    DepthBoundBuilder builder(document, maxDepth);
    // False means bad JSON, trailing text or too much nesting; the partly filled document is
    // dropped.
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
        return Json(Json::value_t::discarded);
    }
    return document;
}

}  // namespace kestrovan
