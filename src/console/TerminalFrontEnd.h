#pragma once

#include <memory>
#include <optional>

#include "platform/Platform.h"

namespace quorvel {

class ConsoleApplication;
class ConsoleDialogs;
class ConsoleHotKeys;
class ConsoleMenu;
class ConsoleNotifications;
class ConsoleStatusBar;
class ConsoleTexts;
class ConsoleWindowHost;
class TerminalInput;

// The terminal front end: the application object, the status item, menus,
// alerts and panels, notifications, the hot key and windows, all on the
// terminal of the standard input and output. Create it on the main thread
// after the QCoreApplication. At the bottom of the input sits the status
// item's own prompt: Enter (or "m") clicks the item, "k" presses the hot key.
class TerminalFrontEnd {
public:
    explicit TerminalFrontEnd(std::shared_ptr<MainQueue> mainQueue);
    ~TerminalFrontEnd();
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    // Puts the front end's services into the platform.
    void fill(Platform& platform) const;

private:
    void handleHomeLine(const std::string& line);
    void showStatusLine() const;

    std::shared_ptr<ConsoleTexts> texts_;
    std::unique_ptr<TerminalInput> input_;
    std::unique_ptr<ConsoleMenu> menuView_;
    std::shared_ptr<ConsoleApplication> application_;
    std::shared_ptr<ConsoleStatusBar> statusBar_;
    std::shared_ptr<ConsoleDialogs> dialogs_;
    std::shared_ptr<ConsoleNotifications> notifications_;
    std::shared_ptr<ConsoleHotKeys> hotKeys_;
    std::shared_ptr<ConsoleWindowHost> windows_;
};

}  // namespace quorvel
