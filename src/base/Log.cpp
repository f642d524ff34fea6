#include "base/Log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace kestrovan {

namespace {

// Whether standard error is the stream named by $JOURNAL_STREAM ("<device>:<inode>"),
// which the service manager sets when it connects a program's output to the journal.
bool standardErrorIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    if (stream == nullptr) {
        return false;
    }
    unsigned long long device = 0;
    unsigned long long inode = 0;
    if (std::sscanf(stream, "%llu:%llu", &device, &inode) != 2) {
        return false;
    }
    struct stat status {};
    if (::fstat(STDERR_FILENO, &status) != 0) {
        return false;
    }
    return static_cast<unsigned long long>(status.st_dev) == device &&
           static_cast<unsigned long long>(status.st_ino) == inode;
}

}  // namespace

void writeToProgramLog(const LogRecord& record) {
    static const bool journal = standardErrorIsJournal();
    std::string line;
    if (journal) {
        line += record.level == LogLevel::error ? "<3>" : "<6>";
    }
    line += record.subsystem;
    line += '[';
    line += record.category;
    line += record.level == LogLevel::error ? "] error: " : "]: ";
    line += record.message;
    line += '\n';
    // One write a line, so lines of several threads do not interleave.
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        written += static_cast<std::size_t>(n);
    }
}

LogChannel::LogChannel(std::string subsystem, std::string category, LogSink sink)
    : subsystem_(std::move(subsystem)), category_(std::move(category)), sink_(std::move(sink)) {}

void LogChannel::log(LogLevel level, std::string_view message) const {
    const LogRecord record{subsystem_, category_, level, message};
    if (sink_) {
        sink_(record);
    } else {
        writeToProgramLog(record);
    }
}

}  // namespace kestrovan
