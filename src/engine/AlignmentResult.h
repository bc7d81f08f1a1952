#pragma once

#include <ostream>
#include <string>
#include <utility>

namespace quorvel {

// The outcome of one alignment. Two cases carry a text: `error` a message
// meant for the user, `unusableFolderName` the folder's path as it can be shown.
class AlignmentResult {
public:
    enum class Kind { success, desktopAligned, noWindow, folderNotFound, unusableFolderName, error };

    static AlignmentResult success() { return AlignmentResult(Kind::success, {}); }
    // The front-window-or-desktop alignment found no window and aligned the desktop.
    static AlignmentResult desktopAligned() { return AlignmentResult(Kind::desktopAligned, {}); }
    static AlignmentResult noWindow() { return AlignmentResult(Kind::noWindow, {}); }
    static AlignmentResult folderNotFound() { return AlignmentResult(Kind::folderNotFound, {}); }
    // The folder's path is no UTF-8 text, which a Finder script cannot name;
    // the path comes with its foreign bytes written as "\xE9".
    static AlignmentResult unusableFolderName(std::string shownPath) {
        return AlignmentResult(Kind::unusableFolderName, std::move(shownPath));
    }
    static AlignmentResult error(std::string message) { return AlignmentResult(Kind::error, std::move(message)); }

    Kind kind() const { return kind_; }
    bool is(Kind kind) const { return kind_ == kind; }
    // The error's message, or the unusable folder's shown path; empty for
    // every other case.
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
        case AlignmentResult::Kind::unusableFolderName: return "unusableFolderName";
        case AlignmentResult::Kind::error: return "error";
    }
    return "?";
}

// "success", or "error(\"message\")": readable in test failures and logs.
inline std::ostream& operator<<(std::ostream& out, const AlignmentResult& result) {
    out << kindName(result.kind());
    if (!result.message().empty()) out << "(\"" << result.message() << "\")";
    return out;
}

}  // namespace quorvel
