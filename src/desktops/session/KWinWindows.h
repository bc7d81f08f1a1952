#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "desktops/session/SessionServices.h"

namespace quorvel::session {

// The script KWin runs to tell its windows: it lists every client (caption,
// process, class, place in the stack, whether it is active, its frame) and
// the screen's height, as one JSON text handed to `method` of `interface` at
// `path` of the bus name `replyName`. The names are Quorvel's own, made of
// letters, digits, dots and underscores only; any other is refused (nothing).
std::optional<std::string> kwinWindowsScript(const std::string& replyName, const std::string& path,
                                             const std::string& interface, const std::string& method);

// KWin names its windows with UUIDs; the window system's ids are numbers.
// Each window keeps its number for as long as it is listed.
class KWinWindowIds {
public:
    std::uint32_t idOf(const std::string& internalId);
    // Forgets the windows no longer listed.
    template <typename Keep>
    void keepOnly(Keep listed) {
        for (auto it = ids_.begin(); it != ids_.end();) it = listed(it->first) ? std::next(it) : ids_.erase(it);
    }

private:
    std::map<std::string, std::uint32_t> ids_;
    std::uint32_t next_ = 1;
};

// KWin's windows as its script told them: the top of the stack first, the
// active one's id (0 when none is), and the screen's height.
struct KWinWindowList {
    std::vector<X11Window> topFirst;
    std::uint32_t active = 0;
    int screenHeight = 0;
};

// Reads the script's answer: the list, or why there is none (the script
// failed inside KWin, or the text is not what it writes). A caption that KWin told apart from a twin's (" <2>") is the
// window's own title again, as the window itself and the accessibility bus
// give it.
Expected<KWinWindowList> kwinWindows(std::string_view answer, KWinWindowIds& ids);

}  // namespace quorvel::session
