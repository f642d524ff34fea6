#include "program/TerminationPipe.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <csignal>

namespace kestrovan {

namespace {

// The pipe's ends; written from the signal handler, so plain ints.
int pipeEnds[2] = {-1, -1};

constexpr std::array<int, 3> endingSignals = {SIGTERM, SIGINT, SIGHUP};
// What each signal did before the handler replaced it.
std::array<struct sigaction, endingSignals.size()> before{};
std::array<bool, endingSignals.size()> replaced{};

void restoreBefore() {
    for (std::size_t at = 0; at < endingSignals.size(); ++at) {
        if (replaced[at]) {
            ::sigaction(endingSignals[at], &before[at], nullptr);
            replaced[at] = false;
        }
    }
}

extern "C" void onTerminate(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing more to say.
    [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationPipe::TerminationPipe(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
    if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool failed = false;
    for (std::size_t at = 0; at < endingSignals.size() && !failed; ++at) {
        const int signal = endingSignals[at];
        failed = ::sigaction(signal, nullptr, &before[at]) != 0;
        // A hang-up or interrupt ignored by whoever started the program
        // (nohup, a shell's background job) stays ignored.
        if (failed || (signal != SIGTERM && before[at].sa_handler == SIG_IGN)) {
            continue;
        }
        failed = ::sigaction(signal, &action, nullptr) != 0;
        replaced[at] = !failed;
    }
    if (failed) {
        restoreBefore();
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationPipe::drain);
}

TerminationPipe::~TerminationPipe() {
    if (notifier_ == nullptr) {
        return;
    }
    restoreBefore();
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationPipe::drain() {
    std::array<char, 64> bytes{};
    while (::read(pipeEnds[0], bytes.data(), bytes.size()) > 0) {
    }
    if (onSignal_) {
        onSignal_();
    }
}

}  // namespace kestrovan
