#include "desktops/dolphin/DolphinTerms.h"

#include <cstdio>
#include <sstream>

namespace quorvel::dolphin {

using finder::ArrangeBy;
using finder::ViewKind;

std::string viewAction(ViewKind view) {
    switch (view) {
        case ViewKind::icon: return "icons";
        case ViewKind::list: return "details";
        case ViewKind::column: return "compact";  // Dolphin's nearest to columns
    }
    return "icons";
}

std::vector<std::string> sortActions(ArrangeBy by) {
    switch (by) {
        case ArrangeBy::name: return {"sort_by_text", "ascending"};
        case ArrangeBy::kind: return {"sort_by_type", "ascending"};
        case ArrangeBy::modificationDate: return {"sort_by_modificationtime", "descending"};
        case ArrangeBy::creationDate: return {"sort_by_creationtime", "descending"};
        case ArrangeBy::size: return {"sort_by_size", "descending"};
    }
    return {"sort_by_text", "ascending"};
}

std::optional<std::string> folderFromDolphinTitle(const std::string& title) {
    static const std::string suffix = " \u2014 Dolphin";
    std::string path = title;
    if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
        path.erase(path.size() - suffix.size());
    }
    if (path.empty() || path.front() != '/') return std::nullopt;
    // A trailing slash names the same folder.
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string fileUri(const std::string& folder) {
    std::string uri = "file://";
    for (const unsigned char c : folder) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

}  // namespace quorvel::dolphin
