#pragma once

#include "desktops/caja/CajaFinder.h"
#include "desktops/session/GioFileManagerBus.h"
#include "desktops/session/GioFolderMetadata.h"
#include "desktops/xfce/GioXfceBus.h"
#include "desktops/session/X11WindowSystem.h"
#include "finder/FinderSession.h"
#include "finder/Interpreter.h"

namespace quorvel::caja {

// Runs one script against the user's MATE session: the X display, the
// session bus and this user's folders, each reached afresh.
class CajaScriptHost final : public finder::ScriptHost {
public:
    explicit CajaScriptHost(finder::Sleeper sleeper);

    finder::FinderDictionary& finder() override { return finder_; }
    std::optional<std::string> delay(double seconds) override;

private:
    session::X11WindowSystem windows_;
    session::GioFolderMetadata metadata_;
    session::GioFileManagerBus bus_{"caja"};
    CajaFinder finder_;
    finder::Sleeper sleeper_;
};

// The places of this user that Caja's window titles are resolved against.
CajaPlaces userPlaces();

}  // namespace quorvel::caja
