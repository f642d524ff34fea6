#pragma once

// The program's log: lines with a subsystem, a category and a level. They go
// to standard error, marked with their syslog priority when standard error is
// the system journal's stream (so the journal files them at the right level).
// A channel may be given its own sink instead, which is how tests read it.

#include <functional>
#include <string>
#include <string_view>

namespace kestrovan {

enum class LogLevel { info, error };

struct LogRecord {
    std::string_view subsystem;
    std::string_view category;
    LogLevel level = LogLevel::info;
    std::string_view message;
};

using LogSink = std::function<void(const LogRecord&)>;

// Writes one record as one line to standard error, safe from any thread.
void writeToProgramLog(const LogRecord& record);

// A named channel of the log.
class LogChannel {
public:
    // Without a sink the channel writes to the program's log.
    LogChannel(std::string subsystem, std::string category, LogSink sink = {});

    void log(LogLevel level, std::string_view message) const;
    void error(std::string_view message) const { log(LogLevel::error, message); }

private:
    std::string subsystem_;
    std::string category_;
    LogSink sink_;
};

}  // namespace kestrovan
