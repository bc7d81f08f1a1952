#pragma once

#include <memory>

namespace quorvel {

inline constexpr int kActivationPolicyRegular = 0;
inline constexpr int kActivationPolicyAccessory = 1;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching() = 0;
    virtual void applicationWillTerminate() = 0;
};

// The shared application object.
class Application {
public:
    virtual ~Application() = default;
    // The delegate is not owned.
    virtual void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) = 0;
    virtual void setActivationPolicy(int policy) = 0;
    virtual void activateIgnoringOtherApps(bool flag) = 0;
    // Tells the delegate the application will terminate, then ends the run loop.
    virtual void terminate() = 0;
    // Tells the delegate launching has finished, then runs the main loop until
    // terminate. Returns the process exit status.
    virtual int run() = 0;
};

}  // namespace quorvel
