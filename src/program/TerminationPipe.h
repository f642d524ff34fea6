#pragma once

// SIGTERM (a logout, `kill`, a session manager), SIGINT (Ctrl-C in the
// terminal it was started from) and SIGHUP (that terminal closing) end the
// program the same way as the menu's Quit: the signal handler writes one byte
// into a pipe, and the event loop reads it and quits, so that the exit save
// runs on the main thread after the loop returns, never inside the handler.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace kestrovan {

class TerminationPipe final : public QObject {
    Q_OBJECT
public:
    // Installs the handler for the three signals; `onSignal` runs on the main
    // thread.
    explicit TerminationPipe(std::function<void()> onSignal);
    ~TerminationPipe() override;

    TerminationPipe(const TerminationPipe&) = delete;
    TerminationPipe& operator=(const TerminationPipe&) = delete;

    // Whether the pipe and the handler are in place.
    bool installed() const { return notifier_ != nullptr; }

private:
    void drain();

    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace kestrovan
