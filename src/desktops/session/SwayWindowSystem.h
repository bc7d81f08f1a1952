#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "desktops/session/SessionServices.h"
#include "desktops/session/SwayTree.h"

namespace quorvel::session {

// One request over sway's IPC socket: the "i3-ipc" magic, the payload's
// length and the message type (little-endian on every machine sway runs on,
// as the host's own order), then the payload. Answers the reply's payload.
Expected<std::string> swayRequest(const std::string& socketPath, std::uint32_t type, const std::string& payload);

constexpr std::uint32_t kSwaySubscribe = 2;
constexpr std::uint32_t kSwayGetTree = 4;

// sway's windows through its IPC (the socket SWAYSOCK names): the most
// recently focused first, which is the nearest a Wayland compositor comes to
// a stacking order, and the window with the focus. Wayland windows have no
// X11 id: a window's id is sway's container id. Only read; nothing here
// moves the focus.
// One read of the tree answers every question until sway says a window,
// workspace or output changed (its events, subscribed to on a connection of
// their own): the window list, the active window and the screen's height of
// one step cost one read, and a question when nothing changed none. Where
// the subscription can't be made or has ended, each question reads the tree.
class SwayWindowSystem final : public WindowSystem {
public:
    explicit SwayWindowSystem(std::string socketPath) : socketPath_(std::move(socketPath)) {}
    ~SwayWindowSystem() override;
    SwayWindowSystem(const SwayWindowSystem&) = delete;
    SwayWindowSystem& operator=(const SwayWindowSystem&) = delete;

    Expected<std::vector<X11Window>> windowsTopFirst() override;
    Expected<std::uint32_t> activeWindow() override;
    Expected<int> screenHeight() override;

private:
    Expected<SwayWindows> tree();
    bool keptTreeHolds();
    void subscribe();
    void unsubscribe();

    std::string socketPath_;
    std::mutex lock_;
    int events_ = -1;  // the subscription's connection
    std::optional<SwayWindows> kept_;
};

}  // namespace quorvel::session
