/*
 * Translates commands to bus method names and back through one table, so the sending and receiving
 * ends agree.
 */
#include "control/ControlRequest.h"

#include <array>
#include <utility>

namespace quorvel {
namespace {

// The size must equal the number of rows: a missing row would leave a null name, which the string
// comparison below cannot take.
constexpr std::array<std::pair<ControlCommand, const char*>, 8> kMethods{{
    {ControlCommand::alignWindow, "AlignWindow"},
    {ControlCommand::alignDesktop, "AlignDesktop"},
    {ControlCommand::alignDownloads, "AlignDownloads"},
    {ControlCommand::alignDocuments, "AlignDocuments"},
    {ControlCommand::alignEverything, "AlignEverything"},
    {ControlCommand::alignFavourite, "AlignFavourite"},
    {ControlCommand::showMenu, "ShowMenu"},
    {ControlCommand::quit, "Quit"},
}};

}  // namespace

std::string controlMethodName(ControlCommand command) {
    for (const auto& [candidate, method] : kMethods) {
        if (candidate == command) return method;
    }
    return {};
}

std::optional<ControlCommand> controlCommandForMethod(const std::string& method) {
    for (const auto& [command, name] : kMethods) {
        if (method == name) return command;
    }
    // handleMessage then leaves the call unhandled.
    return std::nullopt;
}

}  // namespace quorvel
