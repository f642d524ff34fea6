#pragma once

// User defaults held in memory only, for tests and for runs that must leave
// no trace. Stores that keep the values somewhere as well build on it.

#include "platform/UserDefaults.h"

#include <map>
#include <mutex>

namespace kestrovan {

class MemoryUserDefaults : public UserDefaults {
public:
    std::optional<DefaultsValue> value(std::string_view key) const final;
    void set(std::string_view key, DefaultsValue value) final;
    void remove(std::string_view key) final;

protected:
    using Values = std::map<std::string, DefaultsValue, std::less<>>;

    // Called with mutex_ held after every change: each set, and each remove
    // that found its key or made forget() say true.
    virtual void changed() {}
    // Called with mutex_ held when a set or a remove replaces whatever is
    // under `key`: a store that keeps more than its values there (an entry it
    // could not read) drops it and says true.
    virtual bool forget(std::string_view key) {
        (void)key;
        return false;
    }

    mutable std::mutex mutex_;
    Values values_;
};

}  // namespace kestrovan
