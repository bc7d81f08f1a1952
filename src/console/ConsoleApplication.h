#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

#include "platform/Application.h"

namespace quorvel {

// The application object over QCoreApplication's loop. SIGINT, SIGTERM and
// SIGHUP terminate it as Quit does: the delegate hears of it first.
class ConsoleApplication final : public Application {
public:
    ConsoleApplication();
    ~ConsoleApplication() override;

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
    int signalPipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> signalNotifier_;
};

}  // namespace quorvel
