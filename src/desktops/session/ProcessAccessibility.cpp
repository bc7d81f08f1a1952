/*
 * Answers questions about a program's windows by sending text requests to the reader process and
 * checking the shape of each reply. windowsOf comes first: it fills the titles and folders that
 * the other methods look up by handle, and a handle it didn't give is refused without asking. A
 * request is a command word followed by process id, handle and title, then whatever the command
 * needs. Pressing a control marks the stored listing as outdated, and watchTitle must succeed
 * before awaitTitle can wait.
 */
#include "desktops/session/ProcessAccessibility.h"

#include <cstdlib>
#include <thread>

namespace quorvel::session {
namespace {

// How long a listing answers again without a new request: the questions of
// one script step come well within it, a window the user opens next does not.
constexpr auto kListingLasts = std::chrono::milliseconds(500);
// One row of a listing: handle, "1" if active, x, y, width, height, folder, title.
constexpr std::size_t kListingFields = 8;

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

// Text that isn't a number gives 0.
int number(const std::string& text) { return std::atoi(text.c_str()); }

}  // namespace

ProcessAccessibility::ProcessAccessibility(FolderWidget widget) : reader_(ReaderProcess::shared()), widget_(widget) {}

Expected<std::vector<AccessibleWindow>> ProcessAccessibility::windowsOf(unsigned processId) {
    // Taken before the request, so the listing's age includes the time the reader needed: one that
    // took 200 ms answers for 300 ms more.
    const auto now = std::chrono::steady_clock::now();
    // An empty listing is never reused, so a caller waiting for a program's first window asks the
    // reader each time.
    if (processId == processId_ && !pressedSince_ && !titles_.empty() && now - listedAt_ < kListingLasts) {
        return windows_;
    }
    auto listing = reader_->ask({"windows", std::to_string(processId), folderWidgetWord(widget_)}, kAnswerBound);
    if (!listing) return listing.error();
    // The old listing is cleared only now, after the reader answered; a failed request leaves it
    // and its handles as they were.
    processId_ = processId;
    titles_.clear();
    folders_.clear();
    pressedSince_ = false;
    std::vector<AccessibleWindow> windows;
    for (const std::vector<std::string>& fields : *listing) {
        // A row is taken only if its handle is the next index, which keeps titles_ and folders_
        // addressable by handle. After rows 0 and 1, a row numbered 3 is skipped because 2 is due.
        if (fields.size() != kListingFields || number(fields[0]) != static_cast<int>(titles_.size())) continue;
        AccessibleWindow window{number(fields[0]), fields[7], fields[1] == "1",
                                {number(fields[2]), number(fields[3]), number(fields[4]), number(fields[5])}};
        const std::string& folder = fields[6];
        titles_.push_back(window.title);
        // The first character tells success from failure: "+/home/music" is the folder
        // /home/music, a lone "+" an empty one, and after any other first character the rest is
        // the reason it failed.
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

// The part shared by every request about one window, for instance {"4211", "0", "Music"}; callers
// put the command in front and their own fields behind.
Expected<std::vector<std::string>> ProcessAccessibility::windowArguments(int handle) const {
    if (handle < 0 || static_cast<std::size_t>(handle) >= titles_.size()) return error("The window is no longer there.");
    return std::vector<std::string>{std::to_string(processId_), std::to_string(handle),
                                    titles_[static_cast<std::size_t>(handle)]};
}

Expected<std::string> ProcessAccessibility::folderShown(int handle, FolderWidget widget) {
    // The listing read folders from widget_ alone, so another widget needs a request, as does
    // anything after a press.
    if (!pressedSince_ && widget == widget_ && handle >= 0 && static_cast<std::size_t>(handle) < folders_.size()) {
        return folders_[static_cast<std::size_t>(handle)];
    }
    auto arguments = windowArguments(handle);
    if (!arguments) return arguments.error();
    arguments->insert(arguments->begin(), "folder");
    arguments->push_back(folderWidgetWord(widget));
    auto folder = reader_->ask(*arguments, kAnswerBound);
    if (!folder) return folder.error();
    if (folder->size() != 1 || folder->front().size() != 1) return error("its folder could not be read");
    return folder->front().front();
}

std::optional<PlatformError> ProcessAccessibility::press(int handle, const Control& control) {
    auto arguments = windowArguments(handle);
    if (!arguments) return arguments.error();
    arguments->insert(arguments->begin(), "press");
    // Set before asking, because a press that reports an error or runs out of time may still have
    // changed the window.
    pressedSince_ = true;
    arguments->push_back(control.kind == Control::Kind::menuItem ? "menu" : "button");
    arguments->insert(arguments->end(), control.names.begin(), control.names.end());
    auto pressed = reader_->ask(*arguments, kAnswerBound);
    if (!pressed) return pressed.error();
    return std::nullopt;
}

Expected<bool> ProcessAccessibility::isChecked(int handle, const Control& control) {
    auto arguments = windowArguments(handle);
    if (!arguments) return arguments.error();
    arguments->insert(arguments->begin(), "checked");
    arguments->push_back(control.kind == Control::Kind::menuItem ? "menu" : "button");
    arguments->insert(arguments->end(), control.names.begin(), control.names.end());
    auto checked = reader_->ask(*arguments, kAnswerBound);
    if (!checked) return checked.error();
    if (checked->size() != 1 || checked->front().size() != 1) return error("its state could not be read");
    return checked->front().front() == "1";
}

std::optional<PlatformError> ProcessAccessibility::watchTitle(int handle) {
    auto arguments = windowArguments(handle);
    if (!arguments) return arguments.error();
    arguments->insert(arguments->begin(), "watch-title");
    auto watched = reader_->ask(*arguments, kAnswerBound);
    // A refused watch also ends an earlier one, so awaitTitle won't wait on a title nobody
    // watches.
    watching_ = static_cast<bool>(watched);
    if (!watched) return watched.error();
    return std::nullopt;
}

bool ProcessAccessibility::awaitTitle(int handle, std::chrono::milliseconds bound) {
    auto arguments = windowArguments(handle);
    if (!watching_ || !arguments) {
        // Nothing to wait on: the whole time is given, as if the title never came.
        std::this_thread::sleep_for(bound);
        return false;
    }
    // One watch serves one wait, whatever the outcome; waiting again needs another watchTitle.
    watching_ = false;
    arguments->insert(arguments->begin(), "await-title");
    arguments->push_back(std::to_string(bound.count()));
    // The reader may rightly stay silent for the whole bound, so that is added to its usual time:
    // a wait of 3000 ms allows 13000 ms before it counts as hung.
    auto answered = reader_->ask(*arguments, kAnswerBound + bound);
    return answered && answered->size() == 1 && answered->front() == std::vector<std::string>{"1"};
}

}  // namespace quorvel::session
