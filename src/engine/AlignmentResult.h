#pragma once

#include <ostream>
#include <string>
#include <utility>

namespace quorvel {

// The outcome of one alignment. Only `error` carries a payload: a message
// meant for the user.
class AlignmentResult {
public:
    enum class Kind { success, desktopAligned, noWindow, folderNotFound, error };

    static AlignmentResult success() { return AlignmentResult(Kind::success, {}); }
    // The front-window-or-desktop alignment found no window and aligned the desktop.
    static AlignmentResult desktopAligned() { return AlignmentResult(Kind::desktopAligned, {}); }
    static AlignmentResult noWindow() { return AlignmentResult(Kind::noWindow, {}); }
    static AlignmentResult folderNotFound() { return AlignmentResult(Kind::folderNotFound, {}); }
    static AlignmentResult error(std::string message) { return AlignmentResult(Kind::error, std::move(message)); }

    Kind kind() const { return kind_; }
    bool is(Kind kind) const { return kind_ == kind; }
    // The error's message; empty for every other case.
    const std::string& message() const { return message_; }

    friend bool operator==(const AlignmentResult&, const AlignmentResult&) = default;

private:
    AlignmentResult(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
};

inline const char* kindName(AlignmentResult::Kind kind) {
    switch (kind) {
        case AlignmentResult::Kind::success: return "success";
        case AlignmentResult::Kind::desktopAligned: return "desktopAligned";
        case AlignmentResult::Kind::noWindow: return "noWindow";
        case AlignmentResult::Kind::folderNotFound: return "folderNotFound";
        case AlignmentResult::Kind::error: return "error";
    }
    return "?";
}

// "success", or "error(\"message\")": readable in test failures and logs.
inline std::ostream& operator<<(std::ostream& out, const AlignmentResult& result) {
    out << kindName(result.kind());
    if (result.is(AlignmentResult::Kind::error)) out << "(\"" << result.message() << "\")";
    return out;
}

}  // namespace quorvel
