#pragma once

#include "desktops/caja/CajaFinder.h"
#include "desktops/session/ProcessAccessibility.h"
#include "desktops/session/SessionWindowOrder.h"
#include "desktops/session/GioFileManagerBus.h"
#include "desktops/session/GioFolderMetadata.h"
#include "desktops/session/X11WindowSystem.h"
#include "finder/FinderSession.h"
#include "finder/Interpreter.h"

namespace quorvel::caja {

// Runs one script against the user's MATE session: the X display, the
// accessibility bus, the session bus and this user's desktop folder.
class CajaScriptHost final : public finder::ScriptHost {
public:
    CajaScriptHost(finder::Sleeper sleeper, desktops::Notice notice);

    finder::FinderDictionary& finder() override { return finder_; }
    std::optional<std::string> delay(double seconds) override;

private:
    session::X11WindowSystem windows_;
    session::SessionWindowOrder order_;
    session::ProcessAccessibility accessibility_{session::FolderWidget::locationEntry};
    session::GioFolderMetadata metadata_;
    session::GioFileManagerBus bus_{"caja"};
    CajaFinder finder_;
    finder::Sleeper sleeper_;
};

}  // namespace quorvel::caja
