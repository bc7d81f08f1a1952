#include "desktops/caja/CajaTerms.h"

#include <algorithm>

namespace quorvel::caja {
namespace {

using finder::ArrangeBy;
using finder::ViewKind;

// Caja's desktop grid, as it places its own icons.
constexpr int kLeft = 64;
constexpr int kTop = 22;
constexpr int kColumnStep = 100;
constexpr int kRowStep = 80;

}  // namespace

std::string cajaViewId(ViewKind view) {
    switch (view) {
        case ViewKind::icon: return "OAFIID:Caja_File_Manager_Icon_View";
        case ViewKind::list: return "OAFIID:Caja_File_Manager_List_View";
        case ViewKind::column: return "OAFIID:Caja_File_Manager_Compact_View";  // Caja's nearest to columns
    }
    return "OAFIID:Caja_File_Manager_Icon_View";
}

ViewKind viewKindFromCaja(const std::optional<std::string>& viewId) {
    if (viewId == cajaViewId(ViewKind::list)) return ViewKind::list;
    if (viewId == cajaViewId(ViewKind::column)) return ViewKind::column;
    return ViewKind::icon;
}

CajaSort cajaSort(ArrangeBy by) {
    switch (by) {
        case ArrangeBy::name: return {"name", false};
        case ArrangeBy::kind: return {"type", false};
        case ArrangeBy::modificationDate: return {"modification date", true};
        case ArrangeBy::creationDate: return {"creation date", true};
        case ArrangeBy::size: return {"size", false};
    }
    return {"name", false};
}

std::optional<ArrangeBy> arrangeByFromCaja(const std::optional<std::string>& sortBy) {
    for (const ArrangeBy by : {ArrangeBy::name, ArrangeBy::kind, ArrangeBy::modificationDate, ArrangeBy::creationDate,
                               ArrangeBy::size}) {
        if (sortBy == cajaSort(by).sortBy) return by;
    }
    return std::nullopt;
}

std::string desktopIconPosition(std::size_t index, int screenHeight) {
    const int rows = std::max(1, (screenHeight - kTop - kRowStep) / kRowStep + 1);
    const int column = 1 + static_cast<int>(index / static_cast<std::size_t>(rows));
    const int row = static_cast<int>(index % static_cast<std::size_t>(rows));
    return std::to_string(kLeft + column * kColumnStep) + "," + std::to_string(kTop + row * kRowStep);
}

}  // namespace quorvel::caja
