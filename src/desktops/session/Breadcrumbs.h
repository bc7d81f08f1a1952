#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/PlatformError.h"

namespace quorvel::session {

// One of the places KDE's file dialogs and Dolphin list (user-places.xbel):
// its title as the first breadcrumb shows it, and its local folder.
struct Place {
    std::string title;
    std::string path;
};

// The local folders among the places of an XBEL document; places elsewhere
// (trash:/, remote:/) are left out.
std::vector<Place> placesFromXbel(const std::string& xbel);
// The user's places, from $XDG_DATA_HOME/user-places.xbel (~/.local/share);
// none when the file is missing, not a regular file, or too large to be one.
std::vector<Place> readUserPlaces();

// The folder breadcrumbs name: the first is "/" or a place's title ("Home"
// is the home folder even before Dolphin wrote its places down), each one
// after it a folder's name. An error says why they name no one folder that
// exists: no guess is made between two places of one title.
Expected<std::string> pathFromBreadcrumbs(const std::vector<std::string>& crumbs, const std::vector<Place>& places,
                                          const std::string& home,
                                          const std::function<bool(const std::string&)>& isFolder);

// The caption Dolphin gives a pane on the folder, which its window's title
// shows for the active pane: the place's title, else the folder's name.
std::string captionOf(const std::string& folder, const std::vector<Place>& places);

}  // namespace quorvel::session
