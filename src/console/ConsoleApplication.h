#pragma once

#include <functional>
#include <memory>

#include "platform/Application.h"

namespace quorvel {

// The application object over QCoreApplication's loop. terminate() tells the
// delegate first, then ends the loop.
class ConsoleApplication final : public Application {
public:
    void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) override { delegate_ = std::move(delegate); }
    void setActivationPolicy(int policy) override { activationPolicy_ = policy; }
    void activateIgnoringOtherApps(bool) override {}
    void terminate() override;
    int run() override;

    int activationPolicy() const { return activationPolicy_; }
    // Runs once the delegate has finished launching, before the loop starts.
    std::function<void()> onLaunched;

private:
    std::weak_ptr<ApplicationDelegate> delegate_;
    int activationPolicy_ = kActivationPolicyRegular;
    bool terminating_ = false;
};

}  // namespace quorvel
