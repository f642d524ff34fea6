#pragma once

// Whether the user asked the desktop for less motion: animations that only
// decorate stand still while it is on.

#include <functional>

namespace kestrovan {

class ReduceMotionSource {
public:
    virtual ~ReduceMotionSource() = default;
    virtual bool reduceMotion() const = 0;
    // Told the new value on the main thread after it changed.
    std::function<void(bool)> onChange = [](bool) {};
};

// A source for tests and for running without a desktop.
class ManualReduceMotion final : public ReduceMotionSource {
public:
    explicit ManualReduceMotion(bool value = false) : value_(value) {}
    bool reduceMotion() const override { return value_; }
    void set(bool value) {
        if (value != value_) {
            value_ = value;
            onChange(value);
        }
    }

private:
    bool value_;
};

}  // namespace kestrovan
