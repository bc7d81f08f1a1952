#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "desktops/session/ProgramWindows.h"

namespace quorvel::session {

// Front-to-back order where the compositor tells none: which of a program's
// windows were active, most recently first, as seen at each read of the
// accessibility bus since Quorvel started. A window never seen active comes
// after those that were, in the program's own order. The windows have no id
// of the window system's, so each gets one of its own here, kept as long as
// the window is there. A window is known by its title and its place among
// the program's windows of that title.
class ActivationHistory final : public WindowOrder {
public:
    static constexpr const char* kSource = "the record of which window was active, kept since Quorvel started";

    Expected<OrderedWindows> topFirst(const std::vector<AccessibleWindow>& accessible, unsigned processId) override;

private:
    std::mutex lock_;
    unsigned processId_ = 0;
    std::map<std::string, std::uint32_t> ids_;  // by window key
    std::vector<std::string> mostRecentFirst_;  // keys of the windows seen active
    std::uint32_t nextId_ = 1;
};

// The one history of this process: every alignment's reads feed it.
ActivationHistory& sharedActivationHistory();

}  // namespace quorvel::session
