#pragma once

#include <chrono>
#include <optional>

#include "desktops/session/KWinWindows.h"

namespace quorvel::session {

// The bound on each call to KWin and on the wait for its answer.
inline constexpr int kKWinCallWithinMs = 2000;

// KWin's windows through its scripting interface on the session bus
// (org.kde.KWin /Scripting): a script of Quorvel's own, written to a private
// folder, loaded, run and unloaded, hands the window list back over the bus
// to a name this read owns, and the folder is removed. Every call and the
// wait for the answer have a bound, so a KWin that hangs holds nothing up for
// long. The top of KWin's stack first; a window's id is Quorvel's number for
// KWin's own. Only read; nothing here moves the focus.
class KWinWindowSystem final : public WindowSystem {
public:
    // `connectWithinMs` bounds taking the bus for a read.
    explicit KWinWindowSystem(int connectWithinMs = kKWinCallWithinMs) : connectWithinMs_(connectWithinMs) {}

    Expected<std::vector<X11Window>> windowsTopFirst() override;
    Expected<std::uint32_t> activeWindow() override;
    Expected<int> screenHeight() override;

private:
    // One script run answers all three questions; asked one after another,
    // as the front application is, they share it.
    // A KWin that could not be read is let be for a while: the front
    // application is asked every few seconds on the main thread, which must
    // not wait out the bound each time.
    Expected<KWinWindowList> read();
    Expected<KWinWindowList> readNow();

    int connectWithinMs_;
    KWinWindowIds ids_;
    std::optional<KWinWindowList> last_;
    std::chrono::steady_clock::time_point lastAt_{};
    std::optional<PlatformError> failure_;
    std::chrono::steady_clock::time_point failedAt_{};
};

// Whether KWin's scripting interface is on the session bus.
bool kwinOnSessionBus();

}  // namespace quorvel::session
