#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SessionFakes.h"
#include "desktops/dolphin/DolphinFinder.h"
#include "desktops/session/Accessibility.h"

namespace quorvel::dolphin::test {

// Dolphin's windows on the accessibility bus: each frame is named by its
// caption, and its breadcrumbs show one folder per pane. As the real reader,
// a handle names a frame of the last listing only.
class FakeDolphinAccessibility final : public session::Accessibility {
public:
    explicit FakeDolphinAccessibility(desktops::test::FakeSession& windows) : windows_(windows) {}
    struct Panes {
        Expected<std::string> left = std::string();
        std::optional<Expected<std::string>> right;
    };
    std::map<std::uint32_t, Panes> panes;  // by X11 id; a window not here has no frame (accessibility was off)

    Expected<std::vector<session::AccessibleWindow>> windowsOf(unsigned processId) override {
        listed_ = processId;
        std::vector<session::AccessibleWindow> frames;
        for (std::size_t i = 0; i < windows_.stack.size(); ++i) {
            const auto& x = windows_.stack[i].x11;
            if (x.processId != processId || panes.count(x.id) == 0) continue;
            frames.push_back({static_cast<int>(i), captionFromTitle(x.title), false, x.rect});
        }
        return frames;
    }
    Expected<std::string> folderShown(int handle, session::FolderWidget widget) override {
        const auto& x = windows_.stack.at(static_cast<std::size_t>(handle)).x11;
        if (x.processId != listed_) return PlatformError::withMessage("The window is no longer there.");
        const Panes& shown = panes.at(x.id);
        if (widget == session::FolderWidget::breadcrumbs) return shown.left;
        if (!shown.right) return PlatformError::withMessage(session::kNoSecondPane);
        return *shown.right;
    }
    std::optional<PlatformError> press(int, const session::Control&) override {
        return PlatformError::withMessage("nothing is pressed in Dolphin");
    }

private:
    desktops::test::FakeSession& windows_;
    unsigned listed_ = 0;
};

}  // namespace quorvel::dolphin::test
