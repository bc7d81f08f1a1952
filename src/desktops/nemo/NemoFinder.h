#pragma once

#include <optional>
#include <string>

#include "desktops/common/FileManagerFinder.h"
#include "desktops/common/GuardedFile.h"

namespace quorvel::nemo {

inline constexpr const char* kNemoBusName = "org.Nemo";
inline constexpr const char* kNemoClass = "Nemo";
inline constexpr const char* kNemoDesktopBusName = "org.NemoDesktop";

// nemo-desktop, which reads its layout only when it starts.
class NemoDesktop {
public:
    virtual ~NemoDesktop() = default;
    virtual bool running() = 0;
    // Asks it to quit and waits until it has.
    virtual std::optional<PlatformError> stop() = 0;
    // Starts it, on its own, and waits until it is up.
    virtual std::optional<PlatformError> start() = 0;
};

// Finder's dictionary over Cinnamon's Nemo: its folder windows and
// nemo-desktop. A window's folder is what its path bar shows, the checked
// button and those above it. A folder's view and order are its Nemo
// metadata; an open window takes a new view from its View menu's view items
// and a new order from its sort items, at once, and either through its
// View → Reload. The desktop is laid out by nemo-desktop itself: arranging
// it writes the sort order to its layout file while it is stopped, and
// starts it again.
class NemoFinder final : public desktops::FileManagerFinder {
public:
    static constexpr std::size_t kMaxLayoutBytes = 4 * 1024 * 1024;

    NemoFinder(desktops::SessionServices services, NemoDesktop& desktop, std::string desktopFolder,
               std::string configHome);

private:
    bool isFolderWindow(const session::X11Window& window) const override;
    std::string viewValue(finder::ViewKind view) const override;
    finder::ViewKind viewKindFrom(const std::optional<std::string>& value) const override;
    std::string viewItem(finder::ViewKind view) const override;
    Expected<std::optional<finder::ArrangeBy>> folderArrangement(const std::string& folder) override;
    std::optional<PlatformError> sortFolder(const std::string& folder, finder::ArrangeBy by) override;
    std::optional<PlatformError> showSorted(const session::ProgramWindow& window, const std::string& folder) override;
    std::optional<PlatformError> arrangeDesktop(finder::ArrangeBy by) override;
    std::optional<PlatformError> openFolder(const std::string& folder) override;
    // The layout file's text, "" when there is none yet.
    Expected<std::string> readLayout();

    NemoDesktop& desktop_;
    desktops::GuardedFile layout_;
};

}  // namespace quorvel::nemo
