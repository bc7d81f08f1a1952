#pragma once

#include "desktops/common/FileManagerFinder.h"
#include "desktops/session/ProcessAccessibility.h"
#include "desktops/session/SessionWindowOrder.h"
#include "desktops/session/GioFileManagerBus.h"
#include "desktops/session/GioFolderMetadata.h"
#include "desktops/session/X11WindowSystem.h"
#include "desktops/xfce/GioXfceBus.h"
#include "desktops/xfce/XfceFinder.h"
#include "finder/FinderSession.h"
#include "finder/Interpreter.h"

namespace quorvel::xfce {

// Runs one script against the user's Xfce session: the X display, the
// accessibility bus, the session bus and this user's desktop folder.
class XfceScriptHost final : public finder::ScriptHost {
public:
    XfceScriptHost(finder::Sleeper sleeper, desktops::Notice notice);

    finder::FinderDictionary& finder() override { return finder_; }
    std::optional<std::string> delay(double seconds) override;

private:
    session::X11WindowSystem windows_;
    session::SessionWindowOrder order_;
    session::ProcessAccessibility accessibility_{session::FolderWidget::locationEntry};
    session::GioFolderMetadata metadata_;
    session::GioFileManagerBus fileManagerBus_{"thunar"};
    GioXfceBus bus_;
    XfceFinder finder_;
    finder::Sleeper sleeper_;
};

}  // namespace quorvel::xfce
