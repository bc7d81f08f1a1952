#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TempHome.h"

namespace quorvel::integration {

struct Finished {
    int status = -1;
    std::string out;  // standard output and error together
};

// Runs a program (no shell) to its end with its input from /dev/null.
Finished runProgram(const std::vector<std::string>& command);
// Starts a program with its output going to the file; answers its id, or 0.
pid_t startProgram(const std::vector<std::string>& command, const std::string& outputPath);
// Ends a process we started: politely, then for good after 5 s.
void stopProgram(pid_t pid);

// What a script run by quorvel-finder answered: its output less quorvel-finder's own lines
// (which Finder it chose).
std::string scriptAnswer(const std::string& out);

// Asks the probe until it answers, for at most the given time.
bool pollUntil(const std::function<bool()>& probe, std::chrono::milliseconds limit = std::chrono::seconds(15));

// A private X11 session in a fresh home: a session bus, Xvfb and openbox.
// Skips the test when one of the programs (or the desktop's own) is missing.
// Every process started is ended in TearDown, newest first; what the bus
// started ends with the bus.
class PrivateSession : public TempHome {
protected:
    // Starts the session for the desktop named in XDG_CURRENT_DESKTOP, once
    // the programs it needs are known to be installed.
    void startSession(const std::string& currentDesktop, const std::vector<std::string>& programs);
    void TearDown() override;

    // Starts a program of the session's and keeps it for TearDown.
    pid_t keep(const std::vector<std::string>& command, const std::string& name);
    Finished gdbus(std::vector<std::string> arguments);
    // True once the name has an owner on the session bus.
    bool busNameOwned(const std::string& name);
    std::string activeWindowTitle();
    // The ids of the visible windows titled so, one a line.
    std::string visibleWindows(const std::string& title);
    // Waits for a visible window titled so that was not among those listed before; its id.
    std::optional<std::string> newWindow(const std::string& title, const std::string& before);
    std::string metadata(const std::string& file, const std::string& key);
    // Saves a screenshot of the whole screen, or of one window, to the file.
    bool screenshot(const std::string& file, const std::string& window = "root");
    // The words in a screenshot in reading order (OCR); nothing without tesseract.
    std::optional<std::string> textOnScreen(const std::string& file);
    // The number of pixels that differ between two screenshots.
    long differingPixels(const std::string& a, const std::string& b);

    // A user who went through the setup, sorts by size and may have switched
    // on "Align Folders When Opened".
    void seedPreferences(bool alignOpenedFolders);
    // The desktop front end without a tray (it waits for one and meanwhile
    // works), choosing its Finder itself; returns once its log has the line.
    void startQuorvelFinding(const std::string& logLine);
    std::string log() const { return path(".local/state/quorvel/quorvel.log"); }

    std::vector<pid_t> pids_;

private:
    void startBus();
    void startDisplay();
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A private Xfce session: xfconfd (started by the bus), Thunar as a daemon
// and xfdesktop.
class XfceSession : public PrivateSession {
protected:
    void SetUp() override;

    // Opens a Thunar window on the folder; answers its X window id once it shows.
    std::optional<std::string> openThunarWindow(const std::string& folder);
    std::string iconFile() const { return path(".config/xfce4/desktop/icons.screen.latest.rc"); }
};

}  // namespace quorvel::integration
