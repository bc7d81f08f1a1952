#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <string>
#include <vector>

class QEventLoop;

namespace quorvel {

// Writes one line to the standard output and flushes it.
void printLine(const std::string& text);

// The terminal's keyboard, read a line at a time without ever blocking the
// event loop, so that timers and script completions go on while the user
// reads a menu or a question. Each line goes to the handler on top of a
// stack: the status item at the bottom, then whatever menu, dialogue or
// window is open above it. Lines are handed over on a later turn of the
// loop, never from inside the read.
class TerminalInput {
public:
    struct Handler {
        std::function<void(const std::string& line)> onLine;
        // Called when the handler is on top again after the one above it left
    // (on a later turn of the loop, if it is still on top by then).
        std::function<void()> onTop;
    };

    explicit TerminalInput(int fd);
    ~TerminalInput();
    TerminalInput(const TerminalInput&) = delete;
    TerminalInput& operator=(const TerminalInput&) = delete;

    // Answers an id for `pop`.
    int push(Handler handler);
    // Shows the handler on top again now (its onTop).
    void showTopNow() { if (!handlers_.empty()) showTop(handlers_.back().id); }
    void pop(int id);

    // Runs a nested event loop until `finished` answers true after a line,
    // the input ends, or the application quits.
    void runModal(const std::function<bool()>& finished);

    bool ended() const { return ended_; }
    // Called once when the input ends (end of file or a read error).
    std::function<void()> onEnd;

private:
    struct Entry {
        int id;
        Handler handler;
    };
    struct Modal {
        QEventLoop* loop;
        std::function<bool()> finished;
    };

    void readAvailable();
    void dispatch(const std::string& line);
    void endInput();
    void checkModals();
    void showTop(int id);

    int fd_;
    QObject context_;
    QSocketNotifier* notifier_;
    std::string pending_;
    std::vector<Entry> handlers_;
    std::vector<Modal> modals_;
    int nextId_ = 1;
    bool ended_ = false;
};

}  // namespace quorvel
