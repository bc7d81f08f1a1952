#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::integration {

struct Ran {
    int status = -1;
    std::string out;
};

// Starts a program (no shell) with its standard output and error appended to
// a file and its input from `input` (a file descriptor) or else /dev/null.
// Answers the process id, or 0.
pid_t spawn(const std::vector<std::string>& command, const std::string& outputPath, int input = -1);

// Runs a program with its arguments (no shell) to its end and collects its
// output. The output goes through a file rather than a pipe: a server started
// on the way (tmux) keeps what it inherited open for as long as it runs.
Ran run(const std::vector<std::string>& command);

// Ends a process we started: politely, then for good after 5 s.
void stopProcess(pid_t pid);

// Environment variables a test changes for the programs it starts, put back
// as they were by restore().
class SavedEnvironment {
public:
    void save(std::initializer_list<const char*> names);
    void restore();

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace quorvel::integration
