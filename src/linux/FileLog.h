#pragma once

#include <mutex>
#include <string>

#include "platform/Log.h"

namespace quorvel {

// The system log on Linux: each event is one line in
// $XDG_STATE_HOME/quorvel/quorvel.log (folder 0700, file 0600), a timestamp
// and the process id before the text, which is written as it stands except
// for control characters, written escaped ("\n", "\x1B", "\u0085"). With
// `alsoStderr` every line goes to the standard error as well. When the file
// cannot be opened the lines go to the standard error instead.
class FileLog final : public Log {
public:
    FileLog(std::string path, bool alsoStderr);
    ~FileLog() override;
    FileLog(const FileLog&) = delete;
    FileLog& operator=(const FileLog&) = delete;

    static std::string defaultPath();

    void log(const std::string& line) override;
    const std::string& path() const { return path_; }

    // The text with its control characters (C0, DEL, C1) escaped.
    static std::string escapeControlCharacters(const std::string& text);

private:
    std::string path_;
    bool alsoStderr_;
    int fd_ = -1;
    std::mutex mutex_;
};

}  // namespace quorvel
