#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"

namespace quorvel {

class SetupFlowController;

// Access to the application's scripts folder, granted once by the user and
// kept as a security-scoped bookmark in the standard user defaults. The setup
// flow that obtains the grant lives in its own file as members of this class.
class ScriptInstaller {
public:
    static constexpr const char* bookmarkKey = "scriptsFolderBookmark";

    explicit ScriptInstaller(Platform platform);

    // The single instance of the running program, on the shared platform.
    static std::shared_ptr<ScriptInstaller> shared();

    // The scripts folder's path with security-scoped access started, or
    // nothing (then no access is held). The caller stops the access, once.
    // The stored bookmark is resolved anew on every call.
    std::optional<std::string> scriptsFolderURL();

    // The setup dialogue (SetupFlow.cpp). The controller is held weakly: what
    // involves it after the dialogue happens only while it still exists.
    //
    // Runs the action at once when the folder is granted; otherwise leads the
    // user through the grant first and runs it only after a successful grant.
    void installIfNeeded(std::weak_ptr<SetupFlowController> controller, std::function<void()> action);
    // The grant dialogue with nothing pending.
    void runInstallPanel(std::weak_ptr<SetupFlowController> controller);
    // A warning alert with the message; returns when it is dismissed.
    void showInstallError(const std::string& message);

private:
    enum class GrantOutcome { granted, cancelled, failed };
    GrantOutcome runGrantFlow();

    Platform platform_;
};

}  // namespace quorvel
