#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace quorvel {

// SIGINT, SIGTERM and SIGHUP, turned into a call on the main loop: the
// handler only writes a byte to a pipe, the loop reads it and calls
// `terminate`, so the program ends the way Quit ends it. The default
// dispositions come back when this goes. One at a time per process.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void()> terminate);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    std::function<void()> terminate_;
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quorvel
