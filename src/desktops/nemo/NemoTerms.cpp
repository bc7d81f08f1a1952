#include "desktops/nemo/NemoTerms.h"

#include <sstream>
#include <vector>

namespace quorvel::nemo {

using finder::ArrangeBy;
using finder::ViewKind;

std::string nemoViewId(ViewKind view) {
    switch (view) {
        case ViewKind::icon: return "OAFIID:Nemo_File_Manager_Icon_View";
        case ViewKind::list: return "OAFIID:Nemo_File_Manager_List_View";
        case ViewKind::column: return "OAFIID:Nemo_File_Manager_Compact_View";  // Nemo's nearest to columns
    }
    return "OAFIID:Nemo_File_Manager_Icon_View";
}

ViewKind viewKindFromNemo(const std::optional<std::string>& viewId) {
    if (viewId == nemoViewId(ViewKind::list)) return ViewKind::list;
    if (viewId == nemoViewId(ViewKind::column)) return ViewKind::column;
    return ViewKind::icon;
}

NemoSort nemoSort(ArrangeBy by) {
    switch (by) {
        case ArrangeBy::name: return {"name", false};
        case ArrangeBy::kind: return {"type", false};
        case ArrangeBy::modificationDate: return {"modification date", true};
        case ArrangeBy::creationDate: return {"creation date", true};
        case ArrangeBy::size: return {"size", false};
    }
    return {"name", false};
}

std::optional<ArrangeBy> arrangeByFromNemo(const std::optional<std::string>& sortBy) {
    for (const ArrangeBy by : {ArrangeBy::name, ArrangeBy::kind, ArrangeBy::modificationDate, ArrangeBy::creationDate,
                               ArrangeBy::size}) {
        if (sortBy == nemoSort(by).sortBy) return by;
    }
    return std::nullopt;
}

std::string desktopMetadataSortedBy(const std::string& text, const std::string& sortBy, bool reversed) {
    static const std::string group = "[desktop-monitor-0]";
    const std::string keys = "nemo-icon-view-sort-by=" + sortBy + "\nnemo-icon-view-sort-reversed=" +
                             (reversed ? "true" : "false") + "\n";
    std::istringstream in(text);
    std::string out;
    bool inGroup = false;
    bool written = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.front() == '[') {
            inGroup = line == group;
            out += line + "\n";
            if (inGroup) {
                out += keys;
                written = true;
            }
            continue;
        }
        if (inGroup && (line.rfind("nemo-icon-view-sort-by=", 0) == 0 ||
                        line.rfind("nemo-icon-view-sort-reversed=", 0) == 0)) {
            continue;
        }
        out += line + "\n";
    }
    if (!written) out += (out.empty() || out.back() == '\n' ? "" : "\n") + group + "\n" + keys;
    return out;
}

}  // namespace quorvel::nemo
