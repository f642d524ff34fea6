#pragma once

// The user's small settings: typed values under dotted keys such as
// "spirits.grant.claudeCode". Every implementation is safe to use from
// several threads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrovan {

using Bytes = std::vector<std::uint8_t>;

// One stored value; its type is kept as stored.
using DefaultsValue = std::variant<bool, std::int64_t, double, std::string, Bytes>;

class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    virtual std::optional<DefaultsValue> value(std::string_view key) const = 0;
    // Stores `value`, replacing any value of any type under `key`. A double
    // that is not finite is refused with std::invalid_argument.
    virtual void set(std::string_view key, DefaultsValue value) = 0;
    virtual void remove(std::string_view key) = 0;

    // The value under `key` when it is stored with that type, else nothing.
    std::optional<bool> boolValue(std::string_view key) const { return typed<bool>(key); }
    std::optional<std::int64_t> integer(std::string_view key) const { return typed<std::int64_t>(key); }
    std::optional<double> doubleValue(std::string_view key) const { return typed<double>(key); }
    std::optional<std::string> string(std::string_view key) const { return typed<std::string>(key); }
    std::optional<Bytes> data(std::string_view key) const { return typed<Bytes>(key); }

    void setBool(std::string_view key, bool value) { set(key, DefaultsValue(std::in_place_type<bool>, value)); }
    void setInteger(std::string_view key, std::int64_t value) {
        set(key, DefaultsValue(std::in_place_type<std::int64_t>, value));
    }
    void setDouble(std::string_view key, double value) { set(key, DefaultsValue(std::in_place_type<double>, value)); }
    void setString(std::string_view key, std::string value) {
        set(key, DefaultsValue(std::in_place_type<std::string>, std::move(value)));
    }
    void setData(std::string_view key, Bytes value) {
        set(key, DefaultsValue(std::in_place_type<Bytes>, std::move(value)));
    }

private:
    template <class T>
    std::optional<T> typed(std::string_view key) const {
        auto stored = value(key);
        if (stored) {
            if (auto* found = std::get_if<T>(&*stored)) {
                return std::move(*found);
            }
        }
        return std::nullopt;
    }
};

}  // namespace kestrovan
