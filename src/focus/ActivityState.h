#pragma once

// Whether the user is at work (focus) or away, and why.

#include <cstdint>
#include <optional>

namespace kestrovan {

enum class RestReason : std::uint8_t { idle, screenAsleep, locked, systemAsleep, paused };

class ActivityState {
public:
    static ActivityState focus() { return ActivityState{std::nullopt}; }
    static ActivityState rest(RestReason reason) { return ActivityState{reason}; }

    bool isFocus() const { return !reason_.has_value(); }
    // The reason of a rest; none for focus.
    std::optional<RestReason> restReason() const { return reason_; }
    bool isRest(RestReason reason) const { return reason_ == reason; }

    bool operator==(const ActivityState&) const = default;

private:
    explicit ActivityState(std::optional<RestReason> reason) : reason_(reason) {}
    std::optional<RestReason> reason_;
};

}  // namespace kestrovan
