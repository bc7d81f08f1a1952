#include "console/TerminalFrontEnd.h"

#include <unistd.h>

#include "console/ConsoleApplication.h"
#include "console/ConsoleDialogs.h"
#include "console/ConsoleHotKeys.h"
#include "console/ConsoleMenu.h"
#include "console/ConsoleNotifications.h"
#include "console/ConsoleStatusBar.h"
#include "console/ConsoleWindowHost.h"
#include "console/TerminalInput.h"

namespace quorvel {

TerminalFrontEnd::TerminalFrontEnd(std::shared_ptr<MainQueue> mainQueue)
    : input_(std::make_unique<TerminalInput>(STDIN_FILENO)),
      menuView_(std::make_unique<ConsoleMenu>(*input_)),
      application_(std::make_shared<ConsoleApplication>()),
      statusBar_(std::make_shared<ConsoleStatusBar>(*menuView_)),
      dialogs_(std::make_shared<ConsoleDialogs>(*input_, std::move(mainQueue))),
      notifications_(std::make_shared<ConsoleNotifications>()),
      hotKeys_(std::make_shared<ConsoleHotKeys>()),
      windows_(std::make_shared<ConsoleWindowHost>(*input_)) {
    input_->push({[this](const std::string& line) { handleHomeLine(line); }, [this] { showStatusLine(); }});
    // Without a keyboard nobody can use the menu: end as Quit would.
    input_->onEnd = [this] { application_->terminate(); };
    application_->onLaunched = [this] { input_->showTopNow(); };
}

TerminalFrontEnd::~TerminalFrontEnd() = default;

void TerminalFrontEnd::fill(Platform& platform) const {
    platform.application = application_;
    platform.statusBar = statusBar_;
    platform.dialogs = dialogs_;
    platform.notifications = notifications_;
    platform.hotKeys = hotKeys_;
    platform.windows = windows_;
}

void TerminalFrontEnd::showStatusLine() const {
    const auto item = statusBar_->item();
    if (!item) return;
    std::string line = "[" + item->buttonText() + " " + item->toolTip() + "]  Enter: menu";
    if (const auto shortcut = hotKeys_->registeredShortcut()) line += " \u00B7 k: hot key " + *shortcut;
    line += " \u00B7 Ctrl-C: quit";
    printLine(line);
}

void TerminalFrontEnd::handleHomeLine(const std::string& line) {
    const auto item = statusBar_->item();
    if (line.empty() || line == "m" || line == "M") {
        if (item) item->performClick();
        return;
    }
    if (line == "k" || line == "K") {
        if (!hotKeys_->pressRegistered()) printLine("No hot key is registered.");
        return;
    }
    printLine("Press Enter for the menu" + std::string(hotKeys_->registeredShortcut() ? ", k for the hot key" : "") +
              ", Ctrl-C to quit.");
}

}  // namespace quorvel
