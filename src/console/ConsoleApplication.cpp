#include "console/ConsoleApplication.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace quorvel {
namespace {

int signalWriteEnd = -1;

void onSignal(int) {
    if (signalWriteEnd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(signalWriteEnd, &byte, 1);
    }
}

}  // namespace

ConsoleApplication::ConsoleApplication() {
    // The handler only writes a byte; the loop reads it and terminates properly.
    if (::pipe2(signalPipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    signalWriteEnd = signalPipe_[1];
    signalNotifier_ = std::make_unique<QSocketNotifier>(signalPipe_[0], QSocketNotifier::Read);
    QObject::connect(signalNotifier_.get(), &QSocketNotifier::activated, signalNotifier_.get(), [this] {
        char bytes[16];
        while (::read(signalPipe_[0], bytes, sizeof bytes) > 0) {
        }
        terminate();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

ConsoleApplication::~ConsoleApplication() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
    signalWriteEnd = -1;
    signalNotifier_.reset();
    for (const int fd : signalPipe_) {
        if (fd >= 0) ::close(fd);
    }
}

void ConsoleApplication::terminate() {
    if (terminating_) return;
    terminating_ = true;
    if (const auto delegate = delegate_.lock()) delegate->applicationWillTerminate();
    QCoreApplication::exit(0);
}

int ConsoleApplication::run() {
    if (const auto delegate = delegate_.lock()) delegate->applicationDidFinishLaunching();
    if (terminating_) return 0;
    if (onLaunched) onLaunched();
    return QCoreApplication::exec();
}

}  // namespace quorvel
