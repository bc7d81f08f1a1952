#pragma once

namespace quorvel {

// What the setup dialogue asks of the application controller once the user
// has granted the scripts folder, or declined to.
class SetupFlowController {
public:
    virtual ~SetupFlowController() = default;
    virtual void restartAutoAlignTimer() = 0;
    virtual void restartFolderMonitor() = 0;
    virtual void showSetupRequiredAlert() = 0;
};

}  // namespace quorvel
