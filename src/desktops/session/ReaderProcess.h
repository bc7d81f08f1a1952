#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/PlatformError.h"

namespace quorvel::session {

// One long-lived quorvel-atspi, started when warmed or at the first request, asked over
// a socket, a line each way: it keeps its connection to the accessibility
// bus and the widgets it found, so a read costs a few calls instead of a
// walk through every window. A reader that does not answer within the bound
// is killed and a fresh one started, and the log says so: an alignment is
// never held up for good. One that has stopped is started afresh and asked
// once more. Requests from several threads take turns.
class ReaderProcess {
public:
    using Log = std::function<void(const std::string&)>;

    explicit ReaderProcess(std::string program, Log log = {});
    ~ReaderProcess();
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

    // The reader beside the running program (or one folder up), or
    // "quorvel-atspi" on PATH; one for the whole program, never stopped.
    static const std::shared_ptr<ReaderProcess>& shared();

    void setLog(Log log);
    // The running reader's process id; -1 while none runs.
    pid_t processId();
    // The answer's lines, split into fields; an error when the reader says so or does not answer in time.
    Expected<std::vector<std::vector<std::string>>> ask(const std::vector<std::string>& request,
                                                        std::chrono::milliseconds bound);
    // Starts the reader now, on a thread of its own, and has it answer the
    // request once (nothing when the request is empty), so that the first
    // read finds it connected and the windows walked. The answer is dropped.
    // A request that comes meanwhile waits for it, as for any answer, bounded.
    void warm(std::function<std::vector<std::string>()> request, std::chrono::milliseconds bound);

private:
    std::optional<PlatformError> start();
    void stop();
    void say(const std::string& line);

    std::string program_;
    std::mutex lock_;
    Log log_;
    pid_t pid_ = -1;
    int socket_ = -1;
    std::string unread_;  // what came after the last answer's end
    std::thread warming_;
};

}  // namespace quorvel::session
