/*
 * Translates between ArrangeBy values, the stored sort words and the menu item names; metadataSort
 * holds the word for each criterion, and the reverse lookup searches through it.
 */
#include "desktops/common/MetadataSortWords.h"

namespace quorvel::desktops {

using finder::ArrangeBy;

MetadataSort metadataSort(ArrangeBy by) {
    switch (by) {
        case ArrangeBy::name: return {"name", false};
        case ArrangeBy::kind: return {"type", false};
        case ArrangeBy::modificationDate: return {"modification date", true};
        case ArrangeBy::creationDate: return {"creation date", true};
        case ArrangeBy::size: return {"size", true};
    }
    return {"name", false};
}

// An unknown word falls back to "By Name" here, whereas arrangeByFromMetadata returns nothing for
// it.
std::string sortItemName(const std::string& sortBy) {
    if (sortBy == "type") return "By Type";
    if (sortBy == "modification date") return "By Modification Date";
    if (sortBy == "creation date") return "By Creation Date";
    if (sortBy == "size") return "By Size";
    return "By Name";
}

std::optional<ArrangeBy> arrangeByFromMetadata(const std::optional<std::string>& sortBy) {
    for (const ArrangeBy by : {ArrangeBy::name, ArrangeBy::kind, ArrangeBy::modificationDate, ArrangeBy::creationDate,
                               ArrangeBy::size}) {
        // An empty optional equals no string, so an absent word falls through to nullopt. A
        // criterion missing from the list above would never be recognised.
        if (sortBy == metadataSort(by).sortBy) return by;
    }
    return std::nullopt;
}

}  // namespace quorvel::desktops
