#pragma once

#include "desktops/session/ProcessAccessibility.h"
#include "desktops/session/SessionWindowOrder.h"
#include "desktops/session/GioFileManagerBus.h"
#include "desktops/nemo/NemoFinder.h"
#include "desktops/session/GioFolderMetadata.h"
#include "desktops/xfce/GioXfceBus.h"
#include "desktops/session/X11WindowSystem.h"
#include "finder/FinderSession.h"
#include "finder/Interpreter.h"

namespace quorvel::nemo {

// nemo-desktop as a process: asked to quit with "nemo-desktop --quit",
// started on its own (not a child of ours), seen through its bus name.
class ProcessNemoDesktop final : public NemoDesktop {
public:
    explicit ProcessNemoDesktop(session::GioFileManagerBus& bus) : bus_(bus) {}
    bool running() override;
    std::optional<PlatformError> stop() override;
    std::optional<PlatformError> start() override;

private:
    session::GioFileManagerBus& bus_;
};

// Runs one script against the user's Cinnamon session: the X display, the
// accessibility bus, the session bus and this user's desktop folder.
class NemoScriptHost final : public finder::ScriptHost {
public:
    NemoScriptHost(finder::Sleeper sleeper, desktops::Notice notice);

    finder::FinderDictionary& finder() override { return finder_; }
    std::optional<std::string> delay(double seconds) override;

private:
    session::X11WindowSystem windows_;
    session::SessionWindowOrder order_;
    session::ProcessAccessibility accessibility_{session::FolderWidget::pathBar};
    session::GioFolderMetadata metadata_;
    session::GioFileManagerBus bus_{"nemo"};
    ProcessNemoDesktop desktop_{bus_};
    NemoFinder finder_;
    finder::Sleeper sleeper_;
};

}  // namespace quorvel::nemo
