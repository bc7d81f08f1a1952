// quorvel-atspi-activations: follows the accessibility bus for as long as it
// runs and prints a line each time a window becomes active: the process id of
// its program and its title, tab-separated; with --deactivations also the
// same with a "-" before the process id when a window stops being active.
// It ends with the process
// that started it. Quorvel keeps from these lines which of a file manager's
// windows were active most recently, and which program is in front, where
// the compositor tells neither.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atspi/atspi.h>

#include <cstdio>
#include <string>
#include <utility>

namespace {

// The listener's data is "" for window:activate and "-" for window:deactivate.
void activated(AtspiEvent* event, void* mark) {
    if (event->source != nullptr) {
        const guint pid = atspi_accessible_get_process_id(event->source, nullptr);
        gchar* name = atspi_accessible_get_name(event->source, nullptr);
        std::string title = name != nullptr ? name : "";
        g_free(name);
        for (char& c : title) {
            if (c == '\n' || c == '\t') c = ' ';
        }
        std::printf("%s%u\t%s\n", static_cast<const char*>(mark), pid, title.c_str());
        std::fflush(stdout);
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

}  // namespace

int main(int argc, char** argv) {
    const bool deactivations = argc > 1 && std::string(argv[1]) == "--deactivations";
    // Ends with Quorvel, however Quorvel ends.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() == 1) return 0;
    if (atspi_init() < 0) {
        std::fprintf(stderr, "Can't reach the accessibility bus.\n");
        return 1;
    }
    static char activate[] = "";
    static char deactivate[] = "-";
    for (auto [event, mark] : {std::pair{"window:activate", activate}, std::pair{"window:deactivate", deactivate}}) {
        if (mark == deactivate && !deactivations) continue;
        AtspiEventListener* listener = atspi_event_listener_new(activated, mark, nullptr);
        GError* failure = nullptr;
        if (!atspi_event_listener_register(listener, event, &failure)) {
            std::fprintf(stderr, "Can't follow the accessibility bus: %s\n", failure != nullptr ? failure->message : "");
            return 1;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    atspi_event_main();
    return 0;
}
