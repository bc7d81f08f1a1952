#pragma once

#include <memory>

#include "platform/Application.h"

namespace quorvel {

// The application object over QApplication's loop. Closing the last window
// (the recorder) must not end a tray application, so that is switched off.
class DesktopApplication final : public Application {
public:
    DesktopApplication();

    void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) override { delegate_ = std::move(delegate); }
    void setActivationPolicy(int policy) override { activationPolicy_ = policy; }
    void activateIgnoringOtherApps(bool flag) override;
    void terminate() override;
    int run() override;

    int activationPolicy() const { return activationPolicy_; }

private:
    std::weak_ptr<ApplicationDelegate> delegate_;
    int activationPolicy_ = kActivationPolicyRegular;
    bool terminating_ = false;
};

}  // namespace quorvel
