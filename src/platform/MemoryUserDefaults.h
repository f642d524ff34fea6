#pragma once

// User defaults held in memory only, for tests and for runs that must leave
// no trace.

#include "platform/UserDefaults.h"

#include <map>
#include <mutex>

namespace kestrovan {

class MemoryUserDefaults final : public UserDefaults {
public:
    std::optional<DefaultsValue> value(std::string_view key) const override;
    void set(std::string_view key, DefaultsValue value) override;
    void remove(std::string_view key) override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, DefaultsValue, std::less<>> values_;
};

}  // namespace kestrovan
