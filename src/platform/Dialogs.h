#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

inline constexpr int kAlertStyleWarning = 0;
inline constexpr int kAlertStyleInformational = 1;
inline constexpr int kAlertFirstButtonReturn = 1000;
inline constexpr int kModalResponseCancel = 0;
inline constexpr int kModalResponseOK = 1;

struct AlertDescription {
    std::string messageText;
    std::string informativeText;
    int style = kAlertStyleWarning;
    std::vector<std::string> buttons;  // in order; the first answers 1000, the next 1001, ...
};

struct OpenPanelDescription {
    std::string message;
    std::string prompt;
    std::optional<std::string> directory;
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool allowsMultipleSelection = false;
    bool canCreateDirectories = true;
    bool showsHiddenFiles = false;
};

struct OpenPanelResult {
    int response = kModalResponseCancel;
    std::optional<std::string> path;  // the chosen URL's POSIX path
};

// Alerts and open panels.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Runs the alert modally and answers the button the user chose.
    virtual int runAlert(const AlertDescription& alert) = 0;
    virtual OpenPanelResult runOpenPanel(const OpenPanelDescription& panel) = 0;
    // Shows the panel without blocking; the completion comes on the main thread.
    virtual void beginOpenPanel(const OpenPanelDescription& panel,
                                std::function<void(OpenPanelResult)> completion) = 0;
};

}  // namespace quorvel
