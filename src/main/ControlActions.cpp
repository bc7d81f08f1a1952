/*
 * Checks a control request against the settings and carries it out through the controller. The two
 * steps are separate: performControlRequest passes the slot on without checking it, so
 * controlRefusal has to be asked first and must have returned an empty string.
 */
#include "main/ControlActions.h"

#include "app/AppDelegate.h"
#include "settings/Settings.h"

namespace quorvel {

std::string controlRefusal(const Settings& settings, const ControlRequest& request) {
    if (request.command != ControlCommand::alignFavourite) return {};
    const std::string slot = std::to_string(request.slot);
    // The range is checked on the full value before the cast to int below; with a 32-bit int, slot
    // 4294967297 would otherwise shrink to 1 and pass for a real slot.
    if (request.slot < 1 || request.slot > Settings::favoriteSlotCount) return "there is no favourite slot " + slot;
    if (!settings.favoriteFolderName(static_cast<int>(request.slot))) return "favourite slot " + slot + " is empty";
    return {};
}

void performControlRequest(AppDelegate& controller, const ControlRequest& request) {
    switch (request.command) {
        case ControlCommand::alignWindow: controller.alignActiveWindow(); break;
        case ControlCommand::alignDesktop: controller.alignDesktop(); break;
        case ControlCommand::alignDownloads: controller.alignDownloads(); break;
        case ControlCommand::alignDocuments: controller.alignDocuments(); break;
        case ControlCommand::alignEverything: controller.alignAll(); break;
        case ControlCommand::alignFavourite: controller.alignFavorite(request.slot); break;
        // As a click on the status item: the menu built afresh, then shown.
        case ControlCommand::showMenu: controller.statusItemClicked(); break;
        case ControlCommand::quit: controller.quitApp(); break;
    }
}

}  // namespace quorvel
