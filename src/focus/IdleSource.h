#pragma once

// How long ago the user last touched the keyboard or the pointer.

namespace kestrovan {

class IdleSource {
public:
    virtual ~IdleSource() = default;
    // Seconds since the last input event of any kind in the user's session.
    virtual double secondsSinceInput() = 0;
};

// An idle source the caller sets by hand (tests, and sessions without one).
class ManualIdleSource final : public IdleSource {
public:
    explicit ManualIdleSource(double seconds = 0) : seconds_(seconds) {}
    double secondsSinceInput() override {
        ++queries_;
        return seconds_;
    }
    void set(double seconds) { seconds_ = seconds; }
    int queries() const { return queries_; }

private:
    double seconds_;
    int queries_ = 0;
};

}  // namespace kestrovan
