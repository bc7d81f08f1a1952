#pragma once

#include <optional>
#include <string>

#include "desktops/session/FileManagerBus.h"
#include "desktops/common/FileManagerFinder.h"

namespace quorvel::nemo {

inline constexpr const char* kNemoBusName = "org.Nemo";
inline constexpr const char* kNemoClass = "Nemo";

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

struct NemoServices {
    session::WindowSystem& windows;
    session::FolderMetadata& metadata;
    session::FileManagerBus& bus;
    NemoDesktop& desktop;
};

// Finder's dictionary over Cinnamon's Nemo: its folder windows, whose titles
// carry the full path, and nemo-desktop. A folder's view and order are its
// Nemo metadata, which an open window shows when reloaded. The desktop is
// laid out by nemo-desktop itself: arranging it writes the sort order to its
// layout file while it is stopped, and starts it again.
class NemoFinder final : public desktops::FileManagerFinder {
public:
    NemoFinder(NemoServices services, std::string desktopFolder, std::string configHome);

private:
    bool isFolderWindow(const session::X11Window& window) const override;
    Expected<std::string> folderOfWindow(const session::X11Window& window) override;
    std::string viewValue(finder::ViewKind view) const override;
    finder::ViewKind viewKindFrom(const std::optional<std::string>& value) const override;
    Expected<std::optional<finder::ArrangeBy>> folderArrangement(const std::string& folder) override;
    std::optional<PlatformError> sortFolder(const std::string& folder, finder::ArrangeBy by) override;
    std::optional<PlatformError> showSorted(const session::X11Window& window, const std::string& folder) override;
    std::optional<PlatformError> arrangeDesktop(finder::ArrangeBy by) override;
    std::optional<PlatformError> openFolder(const std::string& folder) override;
    std::string readLayout() const;

    session::FileManagerBus& bus_;
    NemoDesktop& desktop_;
    std::string layoutFile_;
};

}  // namespace quorvel::nemo
