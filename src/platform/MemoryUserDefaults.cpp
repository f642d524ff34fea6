/*
 * Keeps the values in a map under one mutex and reports changes through two hooks, forget() and
 * changed(). Both run with the mutex held, so an override must not call back into these methods.
 */
#include "platform/MemoryUserDefaults.h"

#include <cmath>
#include <stdexcept>

namespace kestrovan {

std::optional<DefaultsValue> MemoryUserDefaults::value(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void MemoryUserDefaults::set(std::string_view key, DefaultsValue value) {
    // Checked before anything is touched, so a refused NaN or infinity leaves the old value in
    // place.
    if (const auto* number = std::get_if<double>(&value); number && !std::isfinite(*number)) {
        throw std::invalid_argument("user defaults keep only finite numbers");
    }
    std::lock_guard lock(mutex_);
    forget(key);
    values_.insert_or_assign(std::string(key), std::move(value));
    changed();
}

void MemoryUserDefaults::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    // Asked even when the map lacks the key, since dropping an unreadable entry also counts as a
    // change.
    const bool forgotten = forget(key);
    const auto found = values_.find(key);
    const bool held = found != values_.end();
    if (held) {
        values_.erase(found);
    }
    if (held || forgotten) {
        changed();
    }
}

}  // namespace kestrovan
