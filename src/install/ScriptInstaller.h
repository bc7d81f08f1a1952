#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"

namespace quorvel {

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

private:
    Platform platform_;
};

}  // namespace quorvel
