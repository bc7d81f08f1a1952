/*
 * Builds each log entry in full, with time, process id and escaped text, before taking the lock,
 * then writes it to the file, to standard error or to both. The file is opened once, in the
 * constructor, and its descriptor serves until the destructor closes it. A descriptor of -1 stands
 * for no file: it sends the lines to standard error and makes the destructor skip the close.
 */
#include "linux/FileLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "xdg/XdgPaths.h"

namespace quorvel {
namespace {

std::string timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    // The reentrant call fills this local struct; log comes here before it holds the mutex, so
    // several threads may be here at once.
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    // Overwrites the terminator strftime left: a count of 5042 ms leaves 42, printed as ".042".
    std::snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(millis));
    return text;
}

void writeAll(int fd, const std::string& text) {
    std::size_t written = 0;
    // A short write goes on from the first byte not yet taken; an error drops the rest of the
    // entry.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

char hexDigit(unsigned value) { return "0123456789ABCDEF"[value & 0xF]; }

}  // namespace

std::string FileLog::escapeControlCharacters(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            escaped += "\\n";
        } else if (byte == '\r') {
            escaped += "\\r";
        } else if (byte == '\t') {
            escaped += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            // hexDigit masks off the upper half, so the whole byte can be passed for the second
            // digit: 0x1B gives 1, then B.
            escaped += std::string("\\x") + hexDigit(byte >> 4) + hexDigit(byte);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F: terminals obey these as controls too.
            const auto second = static_cast<unsigned char>(text[++i]);
            escaped += std::string("\\u00") + hexDigit(second >> 4) + hexDigit(second);
        } else {
            escaped += static_cast<char>(byte);
        }
    }
    return escaped;
}

FileLog::FileLog(std::string path, bool alsoStderr) : path_(std::move(path)), alsoStderr_(alsoStderr) {
    const auto slash = path_.find_last_of('/');
    // An empty answer from createPrivateDirectories means success, hence the negation; on an error
    // fd_ stays -1.
    if (slash != std::string::npos && slash > 0 && !xdg::createPrivateDirectories(path_.substr(0, slash))) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        // A file left by an older run may have been created with a wider mode.
        if (fd_ >= 0) ::fchmod(fd_, 0600);
    }
    if (fd_ < 0) std::fprintf(stderr, "quorvel: cannot open the log %s; logging to standard error\n", path_.c_str());
}

FileLog::~FileLog() {
    if (fd_ >= 0) ::close(fd_);
}

std::string FileLog::defaultPath() { return xdg::stateDirectory() + "/quorvel.log"; }

void FileLog::log(const std::string& line) {
    // A line feed in a folder name must not start a forged line, nor an escape sequence reach a terminal.
    const std::string entry =
        timestamp() + " quorvel[" + std::to_string(::getpid()) + "] " + escapeControlCharacters(line) + "\n";
    std::lock_guard lock(mutex_);
    // One write per line, so lines of several threads never interleave.
    if (fd_ >= 0) writeAll(fd_, entry);
    if (alsoStderr_ || fd_ < 0) writeAll(STDERR_FILENO, entry);
}

}  // namespace quorvel
