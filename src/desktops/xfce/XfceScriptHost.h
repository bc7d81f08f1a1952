#pragma once

#include "desktops/session/GioFolderMetadata.h"
#include "desktops/xfce/GioXfceBus.h"
#include "desktops/session/X11WindowSystem.h"
#include "desktops/xfce/XfceFinder.h"
#include "finder/FinderSession.h"
#include "finder/Interpreter.h"

namespace quorvel::xfce {

// Runs one script against the user's Xfce session: the X display, the
// session bus and this user's desktop folder, each reached afresh.
class XfceScriptHost final : public finder::ScriptHost {
public:
    explicit XfceScriptHost(finder::Sleeper sleeper);

    finder::FinderDictionary& finder() override { return finder_; }
    std::optional<std::string> delay(double seconds) override;

private:
    session::X11WindowSystem windows_;
    session::GioFolderMetadata metadata_;
    GioXfceBus bus_;
    XfceFinder finder_;
    finder::Sleeper sleeper_;
};

}  // namespace quorvel::xfce
