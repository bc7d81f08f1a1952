#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "Processes.h"
#include "TempHome.h"

namespace quorvel::integration {

// A private Wayland session in a fresh home: a session bus, a headless sway
// with no X11 at all (DISPLAY unset, XWayland off), a virtual keyboard so
// that the focused window reports itself active over the accessibility bus,
// and a file manager (Thunar unless a test names another) as a native
// Wayland program. sway refuses to run as root: as
// root it runs in a user namespace mapping us to an ordinary user. Skips the
// test when one of the programs is missing. Every process started is ended
// in TearDown, newest first.
class WaylandSession : public TempHome {
protected:
    void SetUp() override;
    void TearDown() override;

    // The session's file manager: the program that must be installed, the
    // command that starts it as a service without a window, and the bus name
    // it holds once it runs.
    struct FileManager {
        std::string program;
        std::vector<std::string> command;
        std::string busName;
    };
    virtual FileManager fileManager() const { return {"thunar", {"thunar", "--daemon"}, "org.xfce.FileManager"}; }

    // The session bus: dbus-daemon's own session bus, unless a test makes another.
    virtual std::vector<std::string> busCommand() { return {"dbus-daemon", "--session", "--nofork", "--print-address=1"}; }
    // sway's configuration: one headless output and no XWayland, and what a test adds.
    virtual std::string swayConfig() const {
        return "output HEADLESS-1 resolution 1280x800 bg #335577 solid_color\nxwayland disable\n";
    }

    pid_t keep(const std::vector<std::string>& command, const std::string& name);
    // sway's IPC, as swaymsg speaks it.
    std::string swaymsg(const std::vector<std::string>& arguments);
    // Opens a Thunar window on the folder through its own DisplayFolder, with
    // the display "" a Wayland Thunar takes; true once sway shows it.
    bool openThunarWindow(const std::string& folder);
    // Gives the window so titled the focus, as the user's click would; true
    // once the file manager says it is active.
    bool focus(const std::string& title);
    // True once the file manager's window so titled says it is the active one.
    bool isActive(const std::string& title);
    // A user who went through the setup and sorts by size.
    void seedPreferences();
    // A screenshot of the whole output (grim), and the words on it in reading order (OCR).
    std::optional<std::string> textOnScreen(const std::string& file);

    std::string swaySocket_;
    unsigned fileManagerPid_ = 0;

private:
    std::vector<pid_t> pids_;
    SavedEnvironment saved_;
};

}  // namespace quorvel::integration
