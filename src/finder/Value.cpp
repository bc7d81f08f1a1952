/*
 * Renders a script value as text. describe hands the variant to a visitor, and the overloads for
 * lists and item references call describe again on what they hold, so nested values print in full.
 * Strings and paths go through quoted, doubles through realText. A new struct added to
 * Value::Variant needs an overload here, or std::visit will not compile.
 */
#include "finder/Value.h"

#include <cstdio>

namespace quorvel::finder {
namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Without the backslash, a quote inside the text would look like its end: a"b comes out as
        // "a\"b".
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::string realText(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text(buffer);
    // A whole number prints without a point, so 2 becomes 2.0 and stays distinct from an integer.
    // Texts such as 1e+20, inf and nan contain an e or n and are left alone.
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

std::string describe(const Value& value) {
    struct Visitor {
        std::string operator()(const MissingValue&) const { return "missing value"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return realText(d); }
        std::string operator()(const std::string& s) const { return quoted(s); }
        std::string operator()(const ListValue& list) const {
            std::string out = "{";
            // The items pointer must be set even for an empty list, which prints as {}.
            for (std::size_t i = 0; i < list.items->size(); ++i) {
                if (i > 0) out += ", ";
                out += describe((*list.items)[i]);
            }
            return out + "}";
        }
        std::string operator()(const ItemRef& item) const {
            // The container is written out whole: index 2 into the list {5, 6} gives "item 2 of
            // {5, 6}".
            return "item " + std::to_string(item.index) + " of " + describe(*item.container);
        }
        std::string operator()(const ApplicationRef&) const { return "application \"Finder\""; }
        std::string operator()(const DesktopRef&) const { return "desktop"; }
        std::string operator()(const WindowRef& w) const {
            return w.id == 0 ? "window of desktop" : "Finder window id " + std::to_string(w.id);
        }
        std::string operator()(const WindowsRef& w) const {
            return w.finderWindowsOnly ? "every Finder window" : "every window";
        }
        std::string operator()(const IconViewOptionsRef& o) const {
            // Borrows the window wording, so id 0 gives "icon view options of window of desktop".
            return "icon view options of " + (*this)(WindowRef{o.windowId});
        }
        std::string operator()(const FolderRef& f) const { return "folder " + quoted(f.path); }
        std::string operator()(const FileRef& f) const { return "file " + quoted(f.path); }
        std::string operator()(const AliasRef& a) const { return "alias " + quoted(a.path); }
        std::string operator()(const ViewConstant& v) const { return std::string(viewName(v.view)); }
        std::string operator()(const ArrangementConstant& a) const {
            return a.by ? "arranged by " + std::string(termOf(*a.by)) : "not arranged";
        }
    };
    return std::visit(Visitor{}, value.v);
}

}  // namespace quorvel::finder
