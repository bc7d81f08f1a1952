/*
 * Shows alerts and open panels as printed text and takes the answers from typed lines. Each dialog
 * pushes a line handler, with a function that prints it, onto the shared TerminalInput and pops it
 * by id afterwards. runAlert and runOpenPanel wait in runModal until their handler has stored an
 * answer, while beginOpenPanel returns at once and delivers its result through the main queue.
 * Both panel forms judge a line with panelAnswer.
 */
#include "console/ConsoleDialogs.h"

#include <algorithm>

#include <sys/stat.h>

#include <filesystem>

#include "console/TerminalInput.h"
#include "xdg/XdgPaths.h"
#include "platform/MainQueue.h"
#include "console/ConsoleTexts.h"
#include "platform/DisplayText.h"

namespace quorvel {
namespace {

// The root stays "/", since the loop leaves the last character alone.
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

ConsoleDialogs::ConsoleDialogs(TerminalInput& input, std::shared_ptr<MainQueue> mainQueue,
                               std::shared_ptr<const ConsoleTexts> texts)
    : input_(input), mainQueue_(std::move(mainQueue)), texts_(std::move(texts)) {}

int ConsoleDialogs::runAlert(const AlertDescription& alert) {
    const int count = static_cast<int>(alert.buttons.size());
    // Used when the modal loop ends without an answer: the last button counts as pressed. Three
    // buttons give kAlertFirstButtonReturn + 2; none gives kAlertFirstButtonReturn.
    const int fallback = kAlertFirstButtonReturn + (count > 0 ? count - 1 : 0);
    auto show = [&alert, this] {
        printLine("");
        printLine((alert.style == kAlertStyleWarning ? "\u26A0 " : "\u2139 ") + displayText(alert.messageText));
        // The text's own line breaks (About's paragraphs) stay breaks; every
        // other control character inside a line is shown escaped.
        for (std::size_t start = 0; start < alert.informativeText.size();) {
            // Without a further break find gives npos, which min turns into the text's size, so
            // the last line is printed and the loop ends. "a\n\nb" prints "a", an empty line and
            // "b".
            const std::size_t end = std::min(alert.informativeText.find('\n', start), alert.informativeText.size());
            printLine("  " + displayText(alert.informativeText.substr(start, end - start)));
            start = end + 1;
        }
        std::string buttons;
        for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
            buttons += "  [" + std::to_string(i + 1) + "] " + displayText(alert.buttons[i]);
        }
        printLine(buttons);
        printLine((*texts_)(alert.buttons.size() > 1 ? "console.alert.choose" : "console.alert.press_enter"));
    };

    std::optional<int> answer;
    const int id = input_.push({[&](const std::string& line) {
                                    // Enter alone is an answer only when there is no choice to
                                    // make. With two or more buttons a number is needed.
                                    if (count <= 1 && line.empty()) {
                                        answer = kAlertFirstButtonReturn;
                                        return;
                                    }
                                    // The line is compared as text, so "2" picks the second button
                                    // but "02" does not.
                                    for (int i = 1; i <= count; ++i) {
                                        if (line == std::to_string(i)) answer = kAlertFirstButtonReturn + i - 1;
                                    }
                                    if (!answer) show();
                                },
                                show});
    show();
    input_.runModal([&answer] { return answer.has_value(); });
    // The handler refers to this call's local variables, so it must be gone before they are.
    input_.pop(id);
    return answer.value_or(fallback);
}

ConsoleDialogs::Choice ConsoleDialogs::interpretPath(const OpenPanelDescription& panel, const std::string& typed,
                                                     const std::string& home, const ConsoleTexts& texts) {
    // A relative path starts from the panel's directory, or from home if the panel names none.
    const std::string start = panel.directory.value_or(home);
    std::string path;
    if (typed == "~") {
        path = home;
    } else if (typed.rfind("~/", 0) == 0) {
        // The slash is kept: with home "/home/u", "~/Docs" becomes "/home/u/Docs". A form such as
        // "~name" is not expanded and counts as relative.
        path = home + typed.substr(1);
    } else if (!typed.empty() && typed.front() == '/') {
        path = typed;
    } else {
        path = start + "/" + typed;
    }
    // This works on the text alone, so ".." does not follow links. "/a/b/.." normalizes to "/a/",
    // and the trailing slash is then removed.
    path = withoutTrailingSlashes(std::filesystem::path(path).lexically_normal().string());
    struct stat info {};
    // stat follows symbolic links, so a link to a folder is treated as a folder. Any failure of
    // the call gives the same text.
    if (::stat(path.c_str(), &info) != 0) return {std::nullopt, texts("console.panel.nothing_at", {path})};
    const bool folder = S_ISDIR(info.st_mode);
    if (folder && !panel.canChooseDirectories) return {std::nullopt, texts("console.panel.is_folder", {path})};
    // Whatever exists and is not a folder counts as a file here.
    if (!folder && !panel.canChooseFiles) return {std::nullopt, texts("console.panel.not_folder", {path})};
    return {path, {}};
}

void ConsoleDialogs::showPanel(const OpenPanelDescription& panel) const {
    printLine("");
    printLine("\U0001F4C2 " + displayText(panel.message));
    if (panel.directory) printLine("  " + (*texts_)("console.panel.starting_folder", {displayText(*panel.directory)}));
    const std::string prompt = panel.prompt.empty() ? (*texts_)("console.panel.open") : displayText(panel.prompt);
    printLine("  " + (*texts_)(panel.canChooseDirectories ? "console.panel.type_folder" : "console.panel.type_file",
                               {prompt}));
}

std::optional<OpenPanelResult> ConsoleDialogs::panelAnswer(const OpenPanelDescription& panel,
                                                           const std::string& line) const {
    // Cancelling is a result of its own. A null return means something else: the problem was
    // printed and the panel waits for another line.
    if (line.empty() || line == "\x1b") return OpenPanelResult{kModalResponseCancel, std::nullopt};
    const Choice choice = interpretPath(panel, line, xdg::homeDirectory(), *texts_);
    if (!choice.path) {
        printLine("  " + (*texts_)("console.panel.retry", {displayText(choice.problem)}));
        return std::nullopt;
    }
    return OpenPanelResult{kModalResponseOK, choice.path};
}

OpenPanelResult ConsoleDialogs::runOpenPanel(const OpenPanelDescription& panel) {
    std::optional<OpenPanelResult> result;
    const int id = input_.push({[&](const std::string& line) { result = panelAnswer(panel, line); },
                                [this, &panel] { showPanel(panel); }});
    showPanel(panel);
    input_.runModal([&result] { return result.has_value(); });
    input_.pop(id);
    // A modal loop that ends without an answer counts as cancelled.
    return result.value_or(OpenPanelResult{kModalResponseCancel, std::nullopt});
}

void ConsoleDialogs::beginOpenPanel(const OpenPanelDescription& panel,
                                    std::function<void(OpenPanelResult)> completion) {
    // The handlers outlive this call, so they share a copy of the panel and the completion instead
    // of referring to the arguments.
    struct State {
        OpenPanelDescription panel;
        std::function<void(OpenPanelResult)> completion;
        int id = 0;
    };
    auto state = std::make_shared<State>(State{panel, std::move(completion), 0});
    // The id is known only once push returns, so the handler reads it from the shared state when
    // an answer arrives.
    state->id = input_.push({[this, state](const std::string& line) {
                                 auto result = panelAnswer(state->panel, line);
                                 if (!result) return;
                                 input_.pop(state->id);
                                 // The panel is popped first and the completion is queued, so it
                                 // does not run inside the line handler.
                                 mainQueue_->async([state, answer = *result] { state->completion(answer); });
                             },
                             [this, state] { showPanel(state->panel); }});
    showPanel(panel);
}

}  // namespace quorvel
