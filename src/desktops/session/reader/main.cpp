// quorvel-atspi: reads the accessibility bus for Quorvel, in a process of its
// own (libatspi on a thread of Quorvel's was seen to wait on answers that
// never came; alone in its process it is answered).
//   quorvel-atspi serve
//       long-lived: one request a line on the standard input, its answer on
//       the standard output, ended by "ok" or "error" and the message; it
//       keeps its connection and the widgets it found, and handles what the
//       bus sends while it waits. It keeps each program's listing and the
//       folders read since, and answers them again for as long as the
//       program says nothing that could change them. It ends when its input
//       closes.
//   quorvel-atspi windows|folder|press PID ...
//       one request from the arguments, answered once: the answer's lines
//       on the standard output, an error on the standard error with status 1.
// The requests and their answers are described in ReaderProtocol.h.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "desktops/session/AtspiAccessibility.h"
#include "desktops/session/ReaderProtocol.h"

namespace {

using quorvel::session::AtspiAccessibility;
using quorvel::session::ReaderAnswer;

// A single read is over in well under a second; one that is still waiting
// after this long never gets its answer, and the alignment waiting on it must
// not wait for good. A long-lived reader is bounded by the one who asks.
constexpr unsigned kLongestRunSeconds = 10;

void gaveUp(int) {
    static const char message[] = "The accessibility bus did not answer within 10 seconds.\n";
    (void)!::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(1);
}

bool writeAll(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

std::string linesOf(const ReaderAnswer& answer) {
    std::string text;
    for (const auto& fields : answer.lines) text += quorvel::session::joinFields(fields) + "\n";
    return text;
}

int serve() {
    AtspiAccessibility bus;
    bus.listenForTitles();
    bus.listenForChanges();
    std::string unread;
    for (;;) {
        bus.waitForInput(STDIN_FILENO);
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) return 0;  // Quorvel has gone
        unread.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = unread.find('\n')) != std::string::npos;) {
            const auto request = quorvel::session::splitFields(std::string_view(unread).substr(0, end));
            unread.erase(0, end + 1);
            const ReaderAnswer answer = quorvel::session::answerRequest(bus, request);
            const std::string last =
                answer.error ? quorvel::session::joinFields({"error", *answer.error}) : std::string("ok");
            if (!writeAll(linesOf(answer) + last + "\n")) return 0;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "serve") return serve();
    ::signal(SIGALRM, gaveUp);
    ::alarm(kLongestRunSeconds);
    AtspiAccessibility bus;
    const ReaderAnswer answer = quorvel::session::answerRequest(bus, args);
    if (answer.error) {
        std::fprintf(stderr, "%s\n", answer.error->c_str());
        return 1;
    }
    return writeAll(linesOf(answer)) ? 0 : 1;
}
