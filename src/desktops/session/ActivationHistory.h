#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktops/session/ProgramWindows.h"

namespace quorvel::session {

// Front-to-back order where the compositor tells none: which of a program's
// windows were active, most recently first, as the accessibility bus told
// (its window:activate events, followed since Quorvel started, and the active
// window at each read). A window never seen active comes after those that
// were, in the program's own order. The windows have no id
// of the window system's, so each gets one of its own here, kept as long as
// the window is there. A window is known by its title and its place among
// the program's windows of that title.
class ActivationHistory final : public WindowOrder {
public:
    static constexpr const char* kSource = "the record of which window was active, kept since Quorvel started";

    Expected<OrderedWindows> topFirst(const std::vector<AccessibleWindow>& accessible, unsigned processId) override;
    // A window of the process so titled became active (of twins, the first is taken).
    void noteActive(unsigned processId, const std::string& title);
    // A window of the process so titled is no longer the active one.
    void noteInactive(unsigned processId, const std::string& title);
    // The process of the window that became active last and has not been
    // left since: the front program, as far as the accessibility bus tells.
    // Nothing when no window is known to be active (another program that
    // does not speak on the accessibility bus may be in front).
    std::optional<unsigned> frontProcess();

private:
    void bringToFront(std::vector<std::string>& keys, const std::string& key);

    std::mutex lock_;
    unsigned processId_ = 0;
    std::map<std::string, std::uint32_t> ids_;  // by window key, of processId_'s windows
    std::map<unsigned, std::vector<std::string>> mostRecentFirst_;  // keys of the windows seen active, by process
    std::uint32_t nextId_ = 1;
    std::optional<std::pair<unsigned, std::string>> front_;  // the active window's process and title
};

// The one history of this process: every alignment's reads feed it.
ActivationHistory& sharedActivationHistory();

}  // namespace quorvel::session
