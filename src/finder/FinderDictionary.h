#pragma once

#include <optional>
#include <string>
#include <vector>

#include "finder/Arrangement.h"
#include "platform/PlatformError.h"

namespace quorvel::finder {

// Finder's terms as our scripts use them, answered by whatever stands behind
// "Finder": the stand-in's own model, or a real file manager and desktop.
// Windows are named by id; the desktop window is kDesktopWindowId. Every
// error's message is what the script reports.
class FinderDictionary {
public:
    static constexpr int kDesktopWindowId = 0;

    virtual ~FinderDictionary() = default;

    // The folder windows, front to back.
    virtual Expected<std::vector<int>> windowIdsFrontToBack() = 0;
    // The folder a window (or the desktop) shows; an error when the window is
    // gone or its folder cannot be read.
    virtual Expected<std::string> folderOf(int id) = 0;
    virtual Expected<ViewKind> viewKindOf(int id) = 0;
    virtual Expected<std::optional<ArrangeBy>> arrangementOf(int id) = 0;

    virtual std::optional<PlatformError> setView(int id, ViewKind view) = 0;
    virtual std::optional<PlatformError> setArrangement(int id, std::optional<ArrangeBy> by) = 0;
    // Shows the icons in the criterion's order now.
    virtual std::optional<PlatformError> cleanUp(int id, ArrangeBy by) = 0;
    // Opens a window on the folder.
    virtual std::optional<PlatformError> openWindow(const std::string& path) = 0;
    // Brings Finder to the front.
    virtual std::optional<PlatformError> activate() = 0;
    // Once a script has stopped, however it stopped. An error answered here
    // becomes the script's when it had none (a desktop without icons that
    // the script meant to arrange, and nothing else).
    virtual std::optional<PlatformError> scriptEnded() { return std::nullopt; }

protected:
    FinderDictionary() = default;
    FinderDictionary(const FinderDictionary&) = default;
    FinderDictionary& operator=(const FinderDictionary&) = default;
    FinderDictionary(FinderDictionary&&) = default;
    FinderDictionary& operator=(FinderDictionary&&) = default;
};

}  // namespace quorvel::finder
