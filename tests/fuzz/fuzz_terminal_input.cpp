// Any line as typed at the terminal front end: a menu item number, a key
// combination for the hot-key recorder, a path for the open panel. Nothing
// may crash; what is accepted must be what the line says.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/ConsoleDialogs.h"
#include "console/ConsoleMenu.h"
#include "console/ConsoleWindowHost.h"
#include "settings/HotKeyText.h"

namespace {

const std::string& home() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/quorvel-fuzz-home-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);

    if (const auto number = quorvel::ConsoleMenu::parseItemNumber(line)) {
        // Only digits name an item, and they name their own value.
        if (line.empty() || line.size() > 4 || line.find_first_not_of("0123456789") != std::string::npos) std::abort();
        if (*number != std::stoul(line)) std::abort();
    }

    if (const auto event = quorvel::ConsoleHostWindow::parseCombination(line)) {
        if (quorvel::keyNameTable().count(event->keyCode) == 0) std::abort();
    }

    quorvel::OpenPanelDescription panel;
    panel.canChooseDirectories = (size % 2) == 0;
    panel.canChooseFiles = !panel.canChooseDirectories;
    panel.directory = home();
    const auto choice = quorvel::ConsoleDialogs::interpretPath(panel, line, home());
    if (choice.path) {
        if (choice.path->empty() || choice.path->front() != '/' || !choice.problem.empty()) std::abort();
        if (choice.path->size() > 1 && choice.path->back() == '/') std::abort();
    } else if (choice.problem.empty()) {
        std::abort();
    }
    return 0;
}
