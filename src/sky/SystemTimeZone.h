#pragma once

// The time zone the system is set to, as the sky needs it: the zone's
// identifier and its offset from GMT at an instant.

#include <chrono>
#include <cstdint>
#include <string>

namespace date {
class time_zone;
}

namespace kestrovan {

struct TimeZoneReading {
    // An identifier of the time-zone database ("Europe/Lisbon"), or whatever
    // names the zone when the database does not know it.
    std::string identifier;
    // Seconds east of Greenwich at the instant asked for, daylight-saving time included.
    std::int64_t offsetSeconds = 0;

    friend bool operator==(const TimeZoneReading&, const TimeZoneReading&) = default;
};

class SystemTimeZone {
public:
    virtual ~SystemTimeZone() = default;
    virtual TimeZoneReading at(std::chrono::system_clock::time_point instant) const = 0;
};

// The machine's zone: the one named by the TZ variable ("Europe/Berlin",
// ":Europe/Berlin"), else the one /etc/localtime stands for. A TZ the
// database does not know (a POSIX rule such as "CET-1CEST") is answered by
// the C library. The setting is read at construction and by reread(), so
// that a change is seen when the owner asks for it.
class HostTimeZone final : public SystemTimeZone {
public:
    HostTimeZone();

    TimeZoneReading at(std::chrono::system_clock::time_point instant) const override;

    // Reads the setting again; true when it names another zone than before.
    bool reread();

    const std::string& identifier() const { return identifier_; }

private:
    // From the database; null when the zone comes from the C library.
    const date::time_zone* zone_ = nullptr;
    std::string identifier_;
};

// A zone that stays as it is set, for tests.
class ManualTimeZone final : public SystemTimeZone {
public:
    ManualTimeZone(std::string identifier, std::int64_t offsetSeconds)
        : reading_{std::move(identifier), offsetSeconds} {}

    TimeZoneReading at(std::chrono::system_clock::time_point) const override { return reading_; }
    void set(std::string identifier, std::int64_t offsetSeconds) { reading_ = {std::move(identifier), offsetSeconds}; }

private:
    TimeZoneReading reading_;
};

}  // namespace kestrovan
