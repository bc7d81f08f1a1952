#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "desktops/session/Accessibility.h"

namespace quorvel::session {

// The accessibility bus read by quorvel-atspi, a fresh process for each
// listing and press: libatspi then never outlives one question, and a
// program that stops answering holds up one short process, not Quorvel.
// A listing reads every window's folder from the widget named, in the same
// process; that listing answers for a moment (one script's run of questions)
// until a control is pressed, after which everything is read afresh.
class ProcessAccessibility final : public Accessibility {
public:
    // The reader beside the running program (or one folder up); "quorvel-atspi" on PATH otherwise.
    explicit ProcessAccessibility(FolderWidget widget);
    ProcessAccessibility(FolderWidget widget, std::string reader) : reader_(std::move(reader)), widget_(widget) {}

    Expected<std::vector<AccessibleWindow>> windowsOf(unsigned processId) override;
    Expected<std::string> folderShown(int handle, FolderWidget widget) override;
    std::optional<PlatformError> press(int handle, const Control& control) override;

private:
    Expected<std::string> ask(std::vector<std::string> arguments);
    Expected<std::vector<std::string>> windowArguments(int handle) const;

    std::string reader_;
    FolderWidget widget_;
    unsigned processId_ = 0;
    std::vector<std::string> titles_;  // the last listing's, by handle
    std::vector<Expected<std::string>> folders_;  // what the last listing read, by handle
    std::vector<AccessibleWindow> windows_;
    std::chrono::steady_clock::time_point listedAt_{};
    bool pressedSince_ = false;
};

}  // namespace quorvel::session
