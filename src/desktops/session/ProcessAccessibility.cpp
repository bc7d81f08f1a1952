#include "desktops/session/ProcessAccessibility.h"

#include <glib.h>
#include <unistd.h>

#include <climits>
#include <sstream>

namespace quorvel::session {
namespace {

constexpr const char* kReader = "quorvel-atspi";
// How long a listing answers again without a new run: the questions of one
// script step come well within it, a window the user opens next does not.
constexpr auto kListingLasts = std::chrono::milliseconds(500);

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

std::string besideThisProgram() {
    char self[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return kReader;
    std::string folder(self, static_cast<std::size_t>(length));
    folder.erase(folder.find_last_of('/'));
    for (const std::string& candidate : {folder + "/" + kReader, folder.substr(0, folder.find_last_of('/')) + "/" + kReader}) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return kReader;
}

const char* widgetWord(FolderWidget widget) {
    switch (widget) {
        case FolderWidget::pathBar: return "pathbar";
        case FolderWidget::breadcrumbs: return "breadcrumbs";
        case FolderWidget::locationEntry: break;
    }
    return "location";
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

ProcessAccessibility::ProcessAccessibility(FolderWidget widget) : reader_(besideThisProgram()), widget_(widget) {}

Expected<std::string> ProcessAccessibility::ask(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), reader_);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    GError* failure = nullptr;
    const gboolean ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err,
                                      &status, &failure);
    if (!ran) {
        std::string message = failure != nullptr ? failure->message : "unknown error";
        g_clear_error(&failure);
        return error("Can't read the accessibility bus (" + reader_ + "): " + message);
    }
    std::string output = out != nullptr ? out : "";
    std::string problem = trimmed(err != nullptr ? err : "");
    g_free(out);
    g_free(err);
    if (!g_spawn_check_wait_status(status, nullptr)) {
        return error(problem.empty() ? "The accessibility bus did not answer." : problem);
    }
    return output;
}

Expected<std::vector<AccessibleWindow>> ProcessAccessibility::windowsOf(unsigned processId) {
    const auto now = std::chrono::steady_clock::now();
    if (processId == processId_ && !pressedSince_ && !titles_.empty() && now - listedAt_ < kListingLasts) {
        return windows_;
    }
    auto listing = ask({"windows", std::to_string(processId), widgetWord(widget_)});
    if (!listing) return listing.error();
    processId_ = processId;
    titles_.clear();
    folders_.clear();
    pressedSince_ = false;
    std::vector<AccessibleWindow> windows;
    std::istringstream lines(*listing);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        AccessibleWindow window;
        int active = 0;
        fields >> window.handle >> active >> window.rect.x >> window.rect.y >> window.rect.width >> window.rect.height;
        if (!fields) continue;
        fields.get();  // the tab before the folder
        std::string folder;
        std::getline(fields, folder, '\t');
        std::getline(fields, window.title);  // last: it may hold anything but a line break
        window.active = active != 0;
        if (window.handle != static_cast<int>(titles_.size())) continue;
        titles_.push_back(window.title);
        if (!folder.empty() && folder.front() == '+') {
            folders_.emplace_back(folder.substr(1));
        } else {
            folders_.emplace_back(error(folder.empty() ? "its folder could not be read" : folder.substr(1)));
        }
        windows.push_back(std::move(window));
    }
    windows_ = windows;
    listedAt_ = now;
    return windows;
}

Expected<std::vector<std::string>> ProcessAccessibility::windowArguments(int handle) const {
    if (handle < 0 || static_cast<std::size_t>(handle) >= titles_.size()) return error("The window is no longer there.");
    return std::vector<std::string>{std::to_string(processId_), std::to_string(handle),
                                    titles_[static_cast<std::size_t>(handle)]};
}

Expected<std::string> ProcessAccessibility::folderShown(int handle, FolderWidget widget) {
    if (!pressedSince_ && widget == widget_ && handle >= 0 && static_cast<std::size_t>(handle) < folders_.size()) {
        return folders_[static_cast<std::size_t>(handle)];
    }
    auto arguments = windowArguments(handle);
    if (!arguments) return arguments.error();
    arguments->insert(arguments->begin(), "folder");
    arguments->push_back(widgetWord(widget));
    auto folder = ask(std::move(*arguments));
    if (!folder) return folder.error();
    return trimmed(*folder);
}

std::optional<PlatformError> ProcessAccessibility::press(int handle, const Control& control) {
    auto arguments = windowArguments(handle);
    if (!arguments) return arguments.error();
    arguments->insert(arguments->begin(), "press");
    pressedSince_ = true;
    arguments->push_back(control.kind == Control::Kind::menuItem ? "menu" : "button");
    arguments->insert(arguments->end(), control.names.begin(), control.names.end());
    auto pressed = ask(std::move(*arguments));
    if (!pressed) return pressed.error();
    return std::nullopt;
}

}  // namespace quorvel::session
