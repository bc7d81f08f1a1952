#pragma once

#include <memory>
#include <optional>
#include <string>

#include "desktops/dolphin/DolphinFinder.h"
#include "desktops/common/FileManagerFinder.h"
#include "desktops/dolphin/GioDolphinBus.h"
#include "desktops/plasma/GioPlasmaShell.h"
#include "desktops/plasma/PlasmaDesktop.h"
#include "desktops/session/ProcessAccessibility.h"
#include "desktops/session/SessionWindowOrder.h"
#include "desktops/session/X11WindowSystem.h"
#include "finder/FinderSession.h"
#include "finder/Interpreter.h"

namespace quorvel::dolphin {

// Runs one script against the user's Dolphin and Plasma's desktop: the X
// display, a Wayland compositor's window list (sway's or KWin's) for a
// Dolphin on Qt's Wayland platform, and the session bus, each reached afresh.
class DolphinScriptHost final : public finder::ScriptHost {
public:
    DolphinScriptHost(finder::Sleeper sleeper, desktops::Notice notice);

    finder::FinderDictionary& finder() override { return finder_; }
    std::optional<std::string> delay(double seconds) override;

private:
    session::X11WindowSystem windows_;
    std::unique_ptr<session::WindowSystem> compositor_;
    GioDolphinBus bus_;
    plasma::GioPlasmaShell plasmaShell_;
    plasma::PlasmaDesktop plasmaDesktop_{plasmaShell_};
    session::ProcessAccessibility accessibility_{session::FolderWidget::breadcrumbs};
    DolphinFinder finder_;
    finder::Sleeper sleeper_;
};

// True when a Dolphin runs on the session bus.
bool dolphinRunning();

}  // namespace quorvel::dolphin
