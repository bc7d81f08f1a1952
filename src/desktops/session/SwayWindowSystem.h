#pragma once

#include <string>

#include "desktops/session/SessionServices.h"

namespace quorvel::session {

// One request over sway's IPC socket: the "i3-ipc" magic, the payload's
// length and the message type (little-endian on every machine sway runs on,
// as the host's own order), then the payload. Answers the reply's payload.
Expected<std::string> swayRequest(const std::string& socketPath, std::uint32_t type, const std::string& payload);

constexpr std::uint32_t kSwayGetTree = 4;

// sway's windows through its IPC (the socket SWAYSOCK names): the most
// recently focused first, which is the nearest a Wayland compositor comes to
// a stacking order, and the window with the focus. Wayland windows have no
// X11 id: a window's id is sway's container id. Only read; nothing here
// moves the focus.
class SwayWindowSystem final : public WindowSystem {
public:
    explicit SwayWindowSystem(std::string socketPath) : socketPath_(std::move(socketPath)) {}

    Expected<std::vector<X11Window>> windowsTopFirst() override;
    Expected<std::uint32_t> activeWindow() override;
    Expected<int> screenHeight() override;

private:
    std::string socketPath_;
};

}  // namespace quorvel::session
