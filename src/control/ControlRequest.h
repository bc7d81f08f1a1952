#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

// The commands a running Quorvel takes from outside: the menu's alignment
// items, opening the status menu, and Quit.
enum class ControlCommand { alignWindow, alignDesktop, alignDownloads, alignDocuments, alignEverything,
                            alignFavourite, showMenu, quit };

struct ControlRequest {
    ControlCommand command = ControlCommand::showMenu;
    // The favourite's slot, for alignFavourite only.
    std::int64_t slot = 0;

    bool operator==(const ControlRequest&) const = default;
};

// The session-bus address of a running Quorvel.
inline constexpr const char* kControlBusName = "com.quorvel.app";
inline constexpr const char* kControlObjectPath = "/com/quorvel/app";
inline constexpr const char* kControlInterface = "com.quorvel.app.Control";

// The bus method that carries a command ("AlignWindow", …), and back.
std::string controlMethodName(ControlCommand command);
std::optional<ControlCommand> controlCommandForMethod(const std::string& method);

}  // namespace quorvel
