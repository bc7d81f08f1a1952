/*
 * Carries termination signals into the Qt event loop through a pipe. The handler writes a byte,
 * the notifier on the read end wakes the loop, and terminate runs there, free of signal-handler
 * limits.
 */
#include "control/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace quorvel {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t signalWriteEnd = -1;

void onSignal(int) {
    if (signalWriteEnd >= 0) {
        const char byte = 1;
        // The pipe does not block; when it is full the byte is dropped, but those already waiting
        // wake the loop.
        [[maybe_unused]] const ssize_t ignored = ::write(signalWriteEnd, &byte, 1);
    }
}

void setDisposition(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> terminate) : terminate_(std::move(terminate)) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    signalWriteEnd = pipe_[1];
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        char bytes[16];
        // Empties the pipe, so several quick signals can end in one call.
        while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
        }
        if (terminate_) terminate_();
    });
    setDisposition(onSignal);
}

TerminationSignals::~TerminationSignals() {
    // Handlers go first, so none writes to a closed descriptor.
    setDisposition(SIG_DFL);
    signalWriteEnd = -1;
    notifier_.reset();
    for (const int fd : pipe_) {
        if (fd >= 0) ::close(fd);
    }
}

}  // namespace quorvel
