#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "desktops/session/Accessibility.h"
#include "desktops/session/ReaderProcess.h"

namespace quorvel::session {

// The accessibility bus read by quorvel-atspi, a process of its own that
// lives as long as the program: libatspi then never runs on a thread of
// ours, and a program that stops answering holds up the reader, which is
// killed and started afresh, not Quorvel. A listing reads every window's
// folder from the widget named in the same request; that listing answers for
// a moment (one script's run of questions) until a control is pressed, after
// which everything is read afresh.
class ProcessAccessibility final : public Accessibility {
public:
    // How long the reader has for one answer before it is replaced.
    static constexpr std::chrono::milliseconds kAnswerBound{10000};

    // The program's one reader.
    explicit ProcessAccessibility(FolderWidget widget);
    ProcessAccessibility(FolderWidget widget, std::shared_ptr<ReaderProcess> reader)
        : reader_(std::move(reader)), widget_(widget) {}

    Expected<std::vector<AccessibleWindow>> windowsOf(unsigned processId) override;
    Expected<std::string> folderShown(int handle, FolderWidget widget) override;
    std::optional<PlatformError> press(int handle, const Control& control) override;
    Expected<bool> isChecked(int handle, const Control& control) override;
    std::optional<PlatformError> watchTitle(int handle) override;
    bool awaitTitle(int handle, std::chrono::milliseconds bound) override;

private:
    Expected<std::vector<std::string>> windowArguments(int handle) const;

    std::shared_ptr<ReaderProcess> reader_;
    FolderWidget widget_;
    unsigned processId_ = 0;
    std::vector<std::string> titles_;  // the last listing's, by handle
    std::vector<Expected<std::string>> folders_;  // what the last listing read, by handle
    std::vector<AccessibleWindow> windows_;
    std::chrono::steady_clock::time_point listedAt_{};
    bool pressedSince_ = false;
    bool watching_ = false;  // the reader watches a title
};

}  // namespace quorvel::session
