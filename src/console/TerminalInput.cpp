#include "console/TerminalInput.h"

#include <QEventLoop>
#include <QMetaObject>

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace quorvel {
namespace {

// Spaces around a line are not part of the answer; a line of Escape
// characters (or an arrow key's sequence) counts as one Escape.
std::string normalised(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
    if (line.front() == '\x1b') return "\x1b";
    return line;
}

}  // namespace

void printLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

TerminalInput::TerminalInput(int fd) : fd_(fd), notifier_(new QSocketNotifier(fd, QSocketNotifier::Read, &context_)) {
    QObject::connect(notifier_, &QSocketNotifier::activated, &context_, [this] { readAvailable(); });
}

TerminalInput::~TerminalInput() = default;

int TerminalInput::push(Handler handler) {
    const int id = nextId_++;
    handlers_.push_back({id, std::move(handler)});
    return id;
}

void TerminalInput::pop(int id) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
        if (it->id != id) continue;
        const bool wasTop = std::next(it) == handlers_.end();
        handlers_.erase(it);
        if (wasTop && !handlers_.empty()) {
            // On a later turn, and only if it is still on top then: one dialogue
            // that follows another right away leaves nothing in between.
            QMetaObject::invokeMethod(&context_, [this, below = handlers_.back().id] { showTop(below); },
                                      Qt::QueuedConnection);
        }
        return;
    }
}

void TerminalInput::showTop(int id) {
    if (handlers_.empty() || handlers_.back().id != id) return;
    const auto onTop = handlers_.back().handler.onTop;
    if (onTop) onTop();
}

void TerminalInput::runModal(const std::function<bool()>& finished) {
    if (ended_ || finished()) return;
    QEventLoop loop;
    modals_.push_back({&loop, finished});
    loop.exec();
    for (auto it = modals_.begin(); it != modals_.end(); ++it) {
        if (it->loop == &loop) {
            modals_.erase(it);
            break;
        }
    }
}

void TerminalInput::readAvailable() {
    char buffer[4096];
    // One read per wake-up: the notifier said there is something, so it does not block.
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        notifier_->setEnabled(false);
        QMetaObject::invokeMethod(&context_, [this] { endInput(); }, Qt::QueuedConnection);
        return;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
    for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
        std::string line = normalised(pending_.substr(0, end));
        pending_.erase(0, end + 1);
        QMetaObject::invokeMethod(&context_, [this, line] { dispatch(line); }, Qt::QueuedConnection);
    }
}

void TerminalInput::dispatch(const std::string& line) {
    if (!handlers_.empty()) {
        // A copy: the handler may pop itself.
        const auto onLine = handlers_.back().handler.onLine;
        if (onLine) onLine(line);
    }
    checkModals();
}

void TerminalInput::checkModals() {
    for (const Modal& modal : modals_) {
        if (ended_ || modal.finished()) modal.loop->quit();
    }
}

void TerminalInput::endInput() {
    if (ended_) return;
    ended_ = true;
    checkModals();
    if (onEnd) onEnd();
}

}  // namespace quorvel
