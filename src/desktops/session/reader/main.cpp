// quorvel-atspi: one read of the accessibility bus, or one press, in a
// process of its own. A long-lived process that keeps libatspi's connection
// was seen to wait on answers that never came; a fresh connection each time
// was always answered.
//   quorvel-atspi windows PID [location|pathbar|breadcrumbs|rightbreadcrumbs|crumblabels]
//       one line per frame: handle, 1 when active, x, y, width, height, and
//       with a widget named, "+" and the folder it shows or "-" and why not,
//       then the title (tab-separated)
//   quorvel-atspi folder PID HANDLE TITLE location|pathbar|breadcrumbs|rightbreadcrumbs|crumblabels
//   quorvel-atspi press PID HANDLE TITLE button NAME | menu MENU ITEM
// HANDLE and TITLE name a frame as the last listing did; a frame that is no
// longer so titled is an error, never another window. Errors go to the
// standard error, with status 1.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktops/session/AtspiAccessibility.h"

namespace {

using quorvel::session::AccessibleWindow;
using quorvel::session::AtspiAccessibility;
using quorvel::session::Control;
using quorvel::session::FolderWidget;

// A read is over in well under a second; one that is still waiting after
// this long never gets its answer, and the alignment waiting on it must not
// wait for good.
constexpr unsigned kLongestRunSeconds = 10;

void gaveUp(int) {
    static const char message[] = "The accessibility bus did not answer within 10 seconds.\n";
    (void)!::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(1);
}

int fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    ::signal(SIGALRM, gaveUp);
    ::alarm(kLongestRunSeconds);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2) return fail("usage: quorvel-atspi windows|folder|press PID ...");
    const unsigned pid = static_cast<unsigned>(std::strtoul(args[1].c_str(), nullptr, 10));
    AtspiAccessibility bus;
    auto windows = bus.windowsOf(pid);
    if (!windows) return fail(windows.error().localizedDescription);
    if (args[0] == "windows") {
        for (const AccessibleWindow& w : *windows) {
            std::printf("%d\t%d\t%d\t%d\t%d\t%d\t", w.handle, w.active ? 1 : 0, w.rect.x, w.rect.y, w.rect.width,
                        w.rect.height);
            if (args.size() > 2) {
                auto folder = bus.folderShown(w.handle, quorvel::session::folderWidgetFromWord(args[2]));
                std::string text = folder ? "+" + *folder : "-" + folder.error().localizedDescription;
                for (char& c : text) {
                    if (c == '\t' || c == '\n') c = ' ';  // a path with these can't be told apart: it won't exist
                }
                std::printf("%s\t", text.c_str());
            }
            std::printf("%s\n", w.title.c_str());
        }
        return 0;
    }
    if (args.size() < 5) return fail("usage: quorvel-atspi folder|press PID HANDLE TITLE ...");
    const int handle = std::atoi(args[2].c_str());
    if (handle < 0 || static_cast<std::size_t>(handle) >= windows->size() ||
        (*windows)[static_cast<std::size_t>(handle)].title != args[3]) {
        return fail("The window \u201c" + args[3] + "\u201d is no longer there.");
    }
    if (args[0] == "folder") {
        auto folder = bus.folderShown(handle, quorvel::session::folderWidgetFromWord(args[4]));
        if (!folder) return fail(folder.error().localizedDescription);
        std::printf("%s\n", folder->c_str());
        return 0;
    }
    if (args[0] == "press") {
        Control control{args[4] == "menu" ? Control::Kind::menuItem : Control::Kind::button,
                        std::vector<std::string>(args.begin() + 5, args.end())};
        if (auto failed = bus.press(handle, control)) return fail(failed->localizedDescription);
        return 0;
    }
    return fail("unknown request " + args[0]);
}
