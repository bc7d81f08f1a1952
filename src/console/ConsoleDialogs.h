#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Dialogs.h"

namespace quorvel {

class MainQueue;
class TerminalInput;

// Alerts and open panels as questions in the terminal. An alert shows its
// message, its informative text and numbered buttons and answers 1000 for
// the first button, 1001 for the next and so on; when the input ends it
// answers its last button. An open panel shows its message and starting
// folder and takes a typed path ("." is the starting folder, "~/" the home,
// a relative path counts from the starting folder); an empty line cancels.
// The typed text is only ever used as a path.
class ConsoleTexts;

class ConsoleDialogs final : public Dialogs {
public:
    ConsoleDialogs(TerminalInput& input, std::shared_ptr<MainQueue> mainQueue,
                   std::shared_ptr<const ConsoleTexts> texts);

    int runAlert(const AlertDescription& alert) override;
    OpenPanelResult runOpenPanel(const OpenPanelDescription& panel) override;
    void beginOpenPanel(const OpenPanelDescription& panel, std::function<void(OpenPanelResult)> completion) override;

    // The absolute path the typed text names for the panel, or why it does not
    // fit the panel (missing, or a file where folders are wanted...).
    struct Choice {
        std::optional<std::string> path;
        std::string problem;
    };
    static Choice interpretPath(const OpenPanelDescription& panel, const std::string& typed,
                                const std::string& home, const ConsoleTexts& texts);

private:
    void showPanel(const OpenPanelDescription& panel) const;
    // Handles one line of a panel; answers the result once there is one.
    std::optional<OpenPanelResult> panelAnswer(const OpenPanelDescription& panel, const std::string& line) const;

    TerminalInput& input_;
    std::shared_ptr<MainQueue> mainQueue_;
    std::shared_ptr<const ConsoleTexts> texts_;
};

}  // namespace quorvel
