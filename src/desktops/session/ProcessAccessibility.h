#pragma once

#include <string>
#include <vector>

#include "desktops/session/Accessibility.h"

namespace quorvel::session {

// The accessibility bus read by quorvel-atspi, a fresh process for each
// listing, read and press: libatspi then never outlives one question, and a
// program that stops answering holds up one short process, not Quorvel.
class ProcessAccessibility final : public Accessibility {
public:
    // The reader beside the running program (or one folder up); "quorvel-atspi" on PATH otherwise.
    ProcessAccessibility();
    explicit ProcessAccessibility(std::string reader) : reader_(std::move(reader)) {}

    Expected<std::vector<AccessibleWindow>> windowsOf(unsigned processId) override;
    Expected<std::string> folderShown(int handle, FolderWidget widget) override;
    std::optional<PlatformError> press(int handle, const Control& control) override;

private:
    Expected<std::string> ask(std::vector<std::string> arguments);
    Expected<std::vector<std::string>> windowArguments(int handle) const;

    std::string reader_;
    unsigned processId_ = 0;
    std::vector<std::string> titles_;  // the last listing's, by handle
};

}  // namespace quorvel::session
