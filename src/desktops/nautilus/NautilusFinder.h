#pragma once

#include <optional>
#include <string>

#include "desktops/common/DesktopTerms.h"
#include "desktops/common/FileManagerFinder.h"
#include "desktops/nautilus/NautilusWindowActions.h"

namespace quorvel::nautilus {

inline constexpr const char* kNautilusBusName = "org.gnome.Nautilus";
inline constexpr const char* kNautilusClass = "org.gnome.Nautilus";

// Finder's dictionary over GNOME Files (Nautilus 43): its windows and the
// folder each one's breadcrumbs show (read through BreadcrumbFolders). A
// folder's order is its own Nautilus metadata, which an open window shows
// once its own "reload" action is activated over the bus, without a
// keystroke and without the focus moving: on the window the X11 property
// names, else on those GNOME Files lists as showing the folder. GNOME draws no desktop icons: the
// desktop's terms answer as in any session without them.
class NautilusFinder final : public desktops::FileManagerFinder {
public:
    // services.accessibility reads breadcrumbs as paths (BreadcrumbFolders).
    NautilusFinder(desktops::SessionServices services, NautilusWindowActions& actions, std::string desktopFolder);

    // GNOME Files keeps one view for every folder: only the icon view is taken, and nothing is written.
    std::optional<PlatformError> setView(int id, finder::ViewKind view) override;

    Expected<std::vector<int>> windowIdsFrontToBack() override;
    Expected<std::optional<finder::ArrangeBy>> arrangementOf(int id) override;
    std::optional<PlatformError> setArrangement(int id, std::optional<finder::ArrangeBy> by) override;
    std::optional<PlatformError> cleanUp(int id, finder::ArrangeBy by) override;
    std::optional<PlatformError> scriptEnded() override { return desktop_.scriptEnded(); }

private:
    bool isFolderWindow(const session::X11Window& window) const override;
    std::string viewValue(finder::ViewKind view) const override;
    finder::ViewKind viewKindFrom(const std::optional<std::string>& value) const override;
    Expected<std::optional<finder::ArrangeBy>> folderArrangement(const std::string& folder) override;
    std::optional<PlatformError> sortFolder(const std::string& folder, finder::ArrangeBy by) override;
    std::optional<PlatformError> showSorted(const session::ProgramWindow& window, const std::string& folder) override;
    std::optional<PlatformError> arrangeDesktop(finder::ArrangeBy by) override;
    std::optional<PlatformError> openFolder(const std::string& folder) override;

    NautilusWindowActions& actions_;
    desktops::Notice notice_;
    desktops::DesktopTerms desktop_;
};

}  // namespace quorvel::nautilus
