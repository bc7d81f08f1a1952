#pragma once

#include <map>
#include <string>
#include <vector>

#include "desktops/nautilus/NautilusWindowActions.h"
#include "desktops/session/GioSessionBus.h"

typedef struct xcb_connection_t xcb_connection_t;
typedef struct _GSettings GSettings;

namespace quorvel::nautilus {

// GNOME Files' window actions over GDBus, and the object path each of its X
// windows names in _GTK_WINDOW_OBJECT_PATH (read with XCB), taken only when
// the window's _GTK_UNIQUE_BUS_NAME is the connection behind GNOME Files' name;
// without X11, the folders GNOME Files lists for each of its windows. Its
// sort preferences through GSettings (dconf, which tells GNOME Files).
class GioNautilusWindowActions final : public NautilusWindowActions {
public:
    GioNautilusWindowActions() = default;
    ~GioNautilusWindowActions() override;
    GioNautilusWindowActions(const GioNautilusWindowActions&) = delete;
    GioNautilusWindowActions& operator=(const GioNautilusWindowActions&) = delete;

    std::optional<std::string> objectPathOf(const session::X11Window& window) override;
    Expected<std::map<std::string, std::vector<std::string>>> foldersByWindow() override;
    Expected<std::vector<std::string>> windowPaths() override;
    std::optional<PlatformError> activate(const std::string& windowPath, const std::string& action) override;
    std::optional<PlatformError> retakeSorts() override;

private:
    std::string property(unsigned window, const char* name);

    session::GioSessionBus bus_;
    xcb_connection_t* xcb_ = nullptr;
    GSettings* preferences_ = nullptr;  // GNOME Files' own, made at the first use
};

}  // namespace quorvel::nautilus
