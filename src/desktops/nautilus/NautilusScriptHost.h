#pragma once

#include "desktops/nautilus/BreadcrumbFolders.h"
#include "desktops/nautilus/GioNautilusWindowActions.h"
#include "desktops/nautilus/NautilusFinder.h"
#include "desktops/session/GioFileManagerBus.h"
#include "desktops/session/GioFolderMetadata.h"
#include "desktops/session/ProcessAccessibility.h"
#include "desktops/session/SessionWindowOrder.h"
#include "desktops/session/X11WindowSystem.h"
#include "finder/FinderSession.h"
#include "finder/Interpreter.h"

namespace quorvel::nautilus {

// The roots GNOME Files' breadcrumbs start at in this session: $HOME under
// GNOME Files' own word for it, and / under the system's name.
BreadcrumbRoots sessionBreadcrumbRoots();

// Runs one script against the user's GNOME session: the X display, the
// accessibility bus, the session bus and this user's desktop folder.
class NautilusScriptHost final : public finder::ScriptHost {
public:
    NautilusScriptHost(finder::Sleeper sleeper, desktops::Notice notice);

    finder::FinderDictionary& finder() override { return finder_; }
    std::optional<std::string> delay(double seconds) override;

private:
    session::X11WindowSystem windows_;
    session::ProcessAccessibility accessibility_{session::FolderWidget::crumbLabels};
    BreadcrumbFolders folders_;
    session::GioFolderMetadata metadata_;
    session::GioFileManagerBus bus_{"nautilus"};
    GioNautilusWindowActions actions_;
    session::SessionWindowOrder order_;
    NautilusFinder finder_;
    finder::Sleeper sleeper_;
};

}  // namespace quorvel::nautilus
