#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"

namespace quorvel::test {

// Records what the core asks of the application object. `run` launches the
// delegate and returns at once: the test drives the main queue itself.
class FakeApplication : public Application {
public:
    void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) override { delegate_ = std::move(delegate); }
    void setActivationPolicy(int policy) override { activationPolicies.push_back(policy); }
    void activateIgnoringOtherApps(bool flag) override {
        if (flag) ++activations;
    }
    void terminate() override {
        ++terminations;
        if (auto delegate = delegate_.lock()) delegate->applicationWillTerminate();
    }
    int run() override {
        if (auto delegate = delegate_.lock()) delegate->applicationDidFinishLaunching();
        return 0;
    }

    std::vector<int> activationPolicies;
    int activations = 0;
    int terminations = 0;

private:
    std::weak_ptr<ApplicationDelegate> delegate_;
};

}  // namespace quorvel::test
