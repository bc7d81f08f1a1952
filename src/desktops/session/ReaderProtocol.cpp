/*
 * Turns field lists into tab-separated lines and back, and answers one request at a time against
 * an Accessibility bus. answerRequest lists the process's windows first, whatever is asked: a
 * "windows" request is answered from that list, and the other known requests go on only when their
 * handle and title are still in it. Failures travel in the answer's error, with no lines beside
 * it.
 */
#include "desktops/session/ReaderProtocol.h"

#include <algorithm>
#include <cstdlib>

namespace quorvel::session {
namespace {

ReaderAnswer failed(std::string message) { return {{}, std::move(message)}; }

}  // namespace

// Escaping the three special characters keeps a raw tab or line break in the output from being
// anything but a separator. The fields "a", tab, "b" in one string and "c" in another become a\tb,
// a real tab, then c.
std::string joinFields(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += '\t';
        for (const char c : fields[i]) {
            if (c == '\\') {
                line += "\\\\";
            } else if (c == '\t') {
                line += "\\t";
            } else if (c == '\n') {
                line += "\\n";
            } else {
                line += c;
            }
        }
    }
    return line;
}

// Starts with one empty field, so an empty line gives one empty field and not none; joinFields({})
// and joinFields({""}) therefore read back alike.
std::vector<std::string> splitFields(std::string_view line) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            // Only t and n are translated; any other escaped character stands for itself, which is
            // how a doubled backslash becomes one. A lone backslash at the end of the line is kept
            // as it is.
            fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

ReaderAnswer answerRequest(Accessibility& bus, const std::vector<std::string>& request) {
    if (request.size() < 2) return failed("usage: windows|folder|press PID ...");
    const unsigned pid = static_cast<unsigned>(std::strtoul(request[1].c_str(), nullptr, 10));
    auto windows = bus.windowsOf(pid);
    if (!windows) return failed(windows.error().localizedDescription);
    ReaderAnswer answer;
    if (request[0] == "windows") {
        for (const AccessibleWindow& w : *windows) {
            std::string folder;
            if (request.size() > 2) {
                auto shown = bus.folderShown(w.handle, folderWidgetFromWord(request[2]));
                // A folder that can't be read is noted in its own window's line, so one such
                // window doesn't cost the caller the rest of the list.
                folder = shown ? "+" + *shown : "-" + shown.error().localizedDescription;
            }
            answer.lines.push_back({std::to_string(w.handle), w.active ? "1" : "0", std::to_string(w.rect.x),
                                    std::to_string(w.rect.y), std::to_string(w.rect.width),
                                    std::to_string(w.rect.height), folder, w.title});
        }
        return answer;
    }
    // These two length checks must stay ahead of the code below, which indexes request[3] and, for
    // all but watch-title, request[4].
    if (request.size() < 5 && request[0] != "watch-title") return failed("usage: folder|press PID HANDLE TITLE ...");
    if (request.size() < 4) return failed("usage: watch-title PID HANDLE TITLE");
    const int handle = std::atoi(request[2].c_str());
    const bool listed = std::any_of(windows->begin(), windows->end(), [&](const AccessibleWindow& w) {
        return w.handle == handle && w.title == request[3];
    });
    if (!listed) return failed("The window \u201c" + request[3] + "\u201d is no longer there.");
    if (request[0] == "folder") {
        auto folder = bus.folderShown(handle, folderWidgetFromWord(request[4]));
        if (!folder) return failed(folder.error().localizedDescription);
        answer.lines.push_back({*folder});
        return answer;
    }
    if (request[0] == "press" || request[0] == "checked") {
        // The length check above guarantees five fields, so begin() + 5 is at most end(). With
        // "menu", "View", "Sidebar" from field 4 on, the path is {"View", "Sidebar"}.
        const Control control{request[4] == "menu" ? Control::Kind::menuItem : Control::Kind::button,
                              std::vector<std::string>(request.begin() + 5, request.end())};
        if (request[0] == "checked") {
            auto checked = bus.isChecked(handle, control);
            if (!checked) return failed(checked.error().localizedDescription);
            answer.lines.push_back({*checked ? "1" : "0"});
            return answer;
        }
        // press and watchTitle hand back an error or nothing, so a value here means failure, and
        // success is an answer without lines.
        if (auto pressed = bus.press(handle, control)) return failed(pressed->localizedDescription);
        return answer;
    }
    if (request[0] == "watch-title") {
        if (auto watched = bus.watchTitle(handle)) return failed(watched->localizedDescription);
        return answer;
    }
    if (request[0] == "await-title") {
        const auto bound = std::chrono::milliseconds(std::atoi(request[4].c_str()));
        answer.lines.push_back({bus.awaitTitle(handle, bound) ? "1" : "0"});
        return answer;
    }
    return failed("unknown request " + request[0]);
}

}  // namespace quorvel::session
