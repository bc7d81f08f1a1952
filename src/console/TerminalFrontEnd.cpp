/*
 * Builds the terminal's services, connects them and hands them to the platform. The home prompt
 * goes onto the input in the constructor, before a menu or window can push its own handler. Lines
 * that reach it click the status item, press the hot key or print a help text, while the status
 * line is put together from the current state of the status item and the hot keys.
 */
#include "console/TerminalFrontEnd.h"

#include <unistd.h>

#include "console/ConsoleApplication.h"
#include "console/ConsoleDialogs.h"
#include "console/ConsoleHotKeys.h"
#include "console/ConsoleMenu.h"
#include "console/ConsoleNotifications.h"
#include "console/ConsoleStatusBar.h"
#include "console/ConsoleTexts.h"
#include "console/ConsoleWindowHost.h"
#include "console/TerminalInput.h"

namespace quorvel {

// The members are built in the order the class declares them: texts_ and input_ must come first,
// since the menu, dialogs and windows take them, and menuView_ before the status bar. Destruction
// runs the other way, so the menu can still pop its handler from the input.
TerminalFrontEnd::TerminalFrontEnd(std::shared_ptr<MainQueue> mainQueue)
    : texts_(std::make_shared<ConsoleTexts>()),
      input_(std::make_unique<TerminalInput>(STDIN_FILENO)),
      menuView_(std::make_unique<ConsoleMenu>(*input_, texts_)),
      application_(std::make_shared<ConsoleApplication>()),
      statusBar_(std::make_shared<ConsoleStatusBar>(*menuView_)),
      dialogs_(std::make_shared<ConsoleDialogs>(*input_, std::move(mainQueue), texts_)),
      notifications_(std::make_shared<ConsoleNotifications>()),
      hotKeys_(std::make_shared<ConsoleHotKeys>()),
      windows_(std::make_shared<ConsoleWindowHost>(*input_, texts_)) {
    input_->push({[this](const std::string& line) { handleHomeLine(line); }, [this] { showStatusLine(); }});
    // Without a keyboard nobody can use the menu: end as Quit would.
    input_->onEnd = [this] { application_->terminate(); };
    // The first prompt waits for the launch; showStatusLine prints nothing as long as there is no
    // status item.
    application_->onLaunched = [this] { input_->showTopNow(); };
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
TerminalFrontEnd::~TerminalFrontEnd() = default;

void TerminalFrontEnd::fill(Platform& platform) const {
    // The other pieces share this object, so they all get the localizer at once;
    // platform.localizer has to be set before this call, and without one the texts are the bare
    // keys.
    texts_->setLocalizer(platform.localizer);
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
    const ConsoleTexts& text = *texts_;
    std::string line = "[" + item->buttonText() + " " + item->toolTip() + "]  " + text("console.status.menu");
    if (const auto shortcut = hotKeys_->registeredShortcut(text)) line += " \u00B7 " + text("console.status.hotkey", {*shortcut});
    line += " \u00B7 " + text("console.status.quit");
    printLine(line);
}

void TerminalFrontEnd::handleHomeLine(const std::string& line) {
    const auto item = statusBar_->item();
    if (line.empty() || line == "m" || line == "M") {
        if (item) item->performClick();
        return;
    }
    if (line == "k" || line == "K") {
        if (!hotKeys_->pressRegistered()) printLine((*texts_)("console.home.no_hotkey"));
        return;
    }
    // Any other line gets help, which mentions the hot key only while one is registered.
    printLine((*texts_)(hotKeys_->registeredShortcut(*texts_) ? "console.home.help_with_hotkey" : "console.home.help"));
}

}  // namespace quorvel
