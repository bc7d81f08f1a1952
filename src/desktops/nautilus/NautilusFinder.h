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
// folder's order is its own Nautilus metadata. An open window re-sorts in
// place once GNOME Files has read that metadata again and is told to take
// every view's sort from it (sortInPlace); where that can't be done or does
// not take, its own "reload" action is activated over the bus: on the
// window the X11 property names, else on those GNOME Files lists as showing
// the folder. Neither needs a keystroke or moves the focus. The view's own
// sort action ("view.sort", which takes a parameter) can't be reached: the
// window exports only its "win" actions on the bus, GTK 4 offers a widget's
// actions over AT-SPI only when they take none, and the view menu's sort
// items are on the accessibility bus only while its popover is open. GNOME
// draws no desktop icons: the desktop's terms answer as in any session
// without them.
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

    // Shows the folder's stored order in its open views without a reload:
    // true once GNOME Files has taken it, false (nothing shown, the metadata
    // as it was) where it can't be tried, an error when it was tried and not taken.
    Expected<bool> sortInPlace(const std::string& folder);
    std::optional<PlatformError> reload(const session::ProgramWindow& window, const std::string& folder);

    NautilusWindowActions& actions_;
    desktops::Wait pause_;  // between reads of the metadata GNOME Files writes back
    desktops::Notice notice_;
    desktops::DesktopTerms desktop_;
};

}  // namespace quorvel::nautilus
