/*
 * Builds the JavaScript that KWin runs to describe its windows, and turns the JSON text that
 * script hands back into a sorted list. Both halves share one format: the property names the
 * script writes are the ones kwinWindows reads. The id map passed to kwinWindows outlives a single
 * answer, so a window gets the same number from one answer to the next. An answer that can't be
 * read gives an error in place of a partial list.
 */
#include "desktops/session/KWinWindows.h"

#include <algorithm>
#include <set>

#include "desktops/session/JsonValue.h"

namespace quorvel::session {
namespace {

// The whole script is this text; only the reply's address, which Quorvel
// makes itself, goes in, between the quotes it is checked to need none of.
constexpr const char* kScriptHead = R"((function () {
    var answer;
    try {
        var list = workspace.windowList ? workspace.windowList() : workspace.clientList();
        var windows = [];
        for (var i = 0; i < list.length; i++) {
            var w = list[i];
            var g = w.frameGeometry;
            windows.push({id: String(w.internalId), caption: String(w.caption), pid: Number(w.pid),
                          resourceClass: String(w.resourceClass), stackingOrder: Number(w.stackingOrder),
                          active: w.active === true, x: g.x, y: g.y, width: g.width, height: g.height});
        }
        answer = {screenHeight: Number(workspace.displayHeight) || 0, windows: windows};
    } catch (e) {
        answer = {error: String(e)};
    }
    callDBus()";
// The head stops right after the opening bracket of callDBus, so the four quoted names become its
// first arguments and the JSON text its fifth.
constexpr const char* kScriptTail = R"(, JSON.stringify(answer));
})();
)";

// A quote, backslash or line break would end the script's string literal early, so just these
// ASCII characters pass; the slash is there for the object path. An empty name is refused too.
bool plainName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '/';
    });
}

// KWin tells windows of one caption apart by a suffix of its own: "Proj - Thunar <2>".
std::string withoutTwinSuffix(std::string caption) {
    // The last " <" counts, so an earlier one in the title is kept. In "Proj - Thunar <2>" it is
    // at 13 of 17 characters, and the number is the 17 - 13 - 3 = 1 character from 15 on: "2".
    const std::size_t open = caption.rfind(" <");
    if (open == std::string::npos || caption.size() < open + 4 || caption.back() != '>') return caption;
    const std::string number = caption.substr(open + 2, caption.size() - open - 3);
    if (number.find_first_not_of("0123456789") != std::string::npos || number == "0" || number == "1") return caption;
    caption.erase(open);
    return caption;
}

PlatformError notAList(const std::string& why) {
    return PlatformError::withMessage("KWin's answer is not its list of windows (" + why + ")");
}

}  // namespace

std::optional<std::string> kwinWindowsScript(const std::string& replyName, const std::string& path,
                                             const std::string& interface, const std::string& method) {
    for (const std::string* name : {&replyName, &path, &interface, &method}) {
        if (!plainName(*name)) return std::nullopt;
    }
    // The bracketed part is joined first and is a std::string, which lets the two plain C strings
    // be added around it. Names "a.b", "/c", "a.d" and "e" give callDBus("a.b", "/c", "a.d", "e",
    // JSON.stringify(answer)).
    return kScriptHead + ("\"" + replyName + "\", \"" + path + "\", \"" + interface + "\", \"" + method + "\"") +
           kScriptTail;
}

std::uint32_t KWinWindowIds::idOf(const std::string& internalId) {
    // An id already present keeps its number and next_ stays put. Numbers start at 1, leaving 0 to
    // mean no active window, and a forgotten window that returns gets a new one: A is 1, B is 2,
    // and A after being forgotten is 3.
    auto [it, added] = ids_.try_emplace(internalId, next_);
    if (added) ++next_;
    return it->second;
}

Expected<KWinWindowList> kwinWindows(std::string_view answer, KWinWindowIds& ids) {
    const std::optional<JsonValue> document = parseJson(answer);
    if (!document || document->kind != JsonValue::Kind::object) return notAList("not a JSON object");
    // Looked for before the windows, since the script's catch branch sends an error and no list at
    // all.
    if (const JsonValue* error = document->member("error")) {
        return PlatformError::withMessage("KWin's script failed: " + error->text);
    }
    const JsonValue* windows = document->member("windows");
    if (windows == nullptr || windows->kind != JsonValue::Kind::array) return notAList("no windows");
    struct Listed {
        double stackingOrder;
        X11Window window;
    };
    std::vector<Listed> listed;
    std::set<std::string> present;
    KWinWindowList list;
    list.screenHeight = static_cast<int>(document->integer("screenHeight"));
    for (const JsonValue& item : windows->items) {
        const JsonValue* id = item.member("id");
        // One window without an id refuses the whole answer. Returning here also skips keepOnly,
        // so a bad answer makes no window lose its number.
        if (id == nullptr || id->kind != JsonValue::Kind::string || id->text.empty()) return notAList("a window without an id");
        X11Window window;
        window.id = ids.idOf(id->text);
        window.title = withoutTwinSuffix(item.string("caption"));
        window.wmClass = item.string("resourceClass");
        window.wmInstance = window.wmClass;
        const long pid = item.integer("pid");
        // A missing or negative process id becomes 0, which pairTopFirst never matches; a cast
        // alone would turn -1 into a huge number.
        window.processId = pid > 0 ? static_cast<unsigned>(pid) : 0;
        window.rect = {static_cast<int>(item.integer("x")), static_cast<int>(item.integer("y")),
                       static_cast<int>(item.integer("width")), static_cast<int>(item.integer("height"))};
        if (const JsonValue* active = item.member("active"); active != nullptr && active->boolean) list.active = window.id;
        present.insert(id->text);
        const JsonValue* order = item.member("stackingOrder");
        // JSON.stringify writes NaN as null, so a window whose place KWin didn't give arrives
        // without a number; -1 puts it below those placed from 0 up.
        listed.push_back({order != nullptr && order->kind == JsonValue::Kind::number ? order->number : -1, window});
    }
    // Has to wait until the loop is done: before that, present lacks the later windows and their
    // numbers would be lost.
    ids.keepOnly([&present](const std::string& id) { return present.count(id) != 0; });
    // The highest place in the stack is the top; windows of one place keep KWin's own order.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Listed& a, const Listed& b) { return a.stackingOrder > b.stackingOrder; });
    for (Listed& entry : listed) list.topFirst.push_back(std::move(entry.window));
    return list;
}

}  // namespace quorvel::session
