/*
 * Carries out one command line against the Finder model or a script host and turns the outcome
 * into an exit status. run() picks a handler by the first argument; the handler checks its
 * remaining arguments before it opens a session, so a usage error never touches the shared state.
 * Handlers that change windows work on the session's model and then commit, while those that only
 * list use shared access and skip the commit. Running a script is the one path that may leave the
 * session aside and drive a host supplied by the environment.
 */
#include "finder/cli/FinderCommand.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <map>

#include "finder/cli/GridText.h"
#include "xdg/RegularFile.h"

namespace quorvel::finder {
namespace {

// The limit handed to readRegularFile for a script: 16 MiB, or 16777216 bytes.
constexpr std::size_t kMaxScriptBytes = 16 * 1024 * 1024;

// Goes to the output with status 0 when help is asked for, and to the error stream with status 2
// when no command is given. Keep it in step with the command table in run(). The --finder option
// is not handled by Command; main reads it before building the arguments.
constexpr const char* kUsage = R"(Usage: quorvel-finder COMMAND [ARGUMENTS]

The Finder stand-in: Finder's windows over real folders, kept in
$XDG_STATE_HOME/quorvel/finder-state.json and shared with Quorvel's scripts.

Commands:
  open PATH               open a window on the folder, or bring its window to
                          the front; Finder becomes the frontmost application
  close PATH | --all      close the folder's window, or every window
  activate                make Finder the frontmost application
  front ID                make another application frontmost (a bundle id)
  windows [--json]        list the windows, front to back, and the desktop
  show PATH | --desktop [--json]
                          show a window's icon grid (with --json, each icon's
                          name and position)
  run FILE                run an AppleScript file against Finder: print its
                          answer, or print its error and exit with status 1
  reset                   forget every window and layout

Options:
  --finder auto|stand-in|xfce|caja|nemo|dolphin|nautilus
                          what `run` drives: Xfce's Thunar and desktop, MATE's
                          Caja, Cinnamon's Nemo, KDE's Dolphin windows, GNOME
                          Files' windows, or the stand-in; auto (the
                          default) picks the one that is running. The other
                          commands work on the stand-in.
  -h, --help              show this help
)";

// Passing the size keeps any NUL bytes inside the text, which a plain C string would cut off.
QString q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string arrangementText(const FolderView& view) {
    return view.arrangement ? "arranged by " + std::string(termOf(*view.arrangement)) : "not arranged";
}

QJsonValue arrangementJson(const FolderView& view) {
    // A default QJsonValue is JSON null, so readers of the output can tell "not arranged" from the
    // name of an arrangement.
    return view.arrangement ? QJsonValue(q(std::string(termOf(*view.arrangement)))) : QJsonValue();
}

std::string json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString(); }

// One command line, run once. Handlers return the exit status themselves: 0 for success, 1 through
// failure() and 2 through usage().
class Command {
public:
    Command(std::vector<std::string> args, std::ostream& out, std::ostream& err, const CommandEnvironment& environment)
        : args_(std::move(args)), out_(out), err_(err), environment_(environment) {}

    int run() {
        if (args_.empty()) {
            err_ << kUsage;
            return 2;
        }
        const std::string command = args_[0];
        if (command == "-h" || command == "--help" || command == "help") {
            out_ << kUsage;
            return 0;
        }
        // Each entry is a member function pointer with the same signature, so a new command needs
        // a handler without parameters and a line here. Handlers read their arguments from args_.
        static const std::map<std::string, int (Command::*)()> commands{
            {"open", &Command::open},         {"close", &Command::close}, {"activate", &Command::activate},
            {"front", &Command::front},       {"windows", &Command::windows}, {"show", &Command::show},
            {"run", &Command::runScriptFile}, {"reset", &Command::reset},
        };
        const auto it = commands.find(command);
        if (it == commands.end()) return usage("unknown command \u201c" + command + "\u201d");
        // Checked after the lookup, so a misspelt command is still reported as unknown rather than
        // as unavailable. Help has been answered above and works in either case.
        if (!environment_.onlyRun.empty() && command != "run") return usage(environment_.onlyRun);
        // Handlers count args_ and expect only their own arguments there, so the command name must
        // go first.
        args_.erase(args_.begin());
        return (this->*(it->second))();
    }

private:
    int usage(const std::string& message) {
        err_ << "quorvel-finder: " << message << "\nTry \u201cquorvel-finder --help\u201d.\n";
        return 2;
    }

    int failure(const std::string& message) {
        err_ << "quorvel-finder: " << message << "\n";
        return 1;
    }

    // Removes the first match wherever it stands, so flags may come before or after a path. A
    // repeated flag stays behind as an ordinary argument: "windows --json --json" ends in a usage
    // error.
    bool takeFlag(const std::string& flag) {
        for (auto it = args_.begin(); it != args_.end(); ++it) {
            if (*it == flag) {
                args_.erase(it);
                return true;
            }
        }
        return false;
    }

    // Opens the shared Finder; reports the reason and answers nothing when it cannot.
    std::unique_ptr<FinderSession> session(FinderSession::Access access = FinderSession::Access::exclusive) {
        // Exclusive access is the default because most handlers change the state. The session's
        // own messages go to the error stream, which keeps the output clear for results.
        auto opened = FinderSession::open(
            environment_.places, [this](const std::string& message) { err_ << "quorvel-finder: " << message << "\n"; },
            environment_.sleeper, access);
        if (!opened) {
            // Called only to print the reason; the null pointer tells the handler to return 1.
            failure(opened.error().localizedDescription);
            return nullptr;
        }
        return std::move(*opened);
    }

    // The last step of a handler that changes the model. Handlers that fail earlier return without
    // coming here, so they commit nothing.
    int finish(FinderSession& finder) {
        if (auto error = finder.commit()) return failure(error->localizedDescription);
        return 0;
    }

    // The window whose folder is the path, or nothing.
    const FinderWindow* windowFor(const FinderModel& model, const std::string& path) {
        // Windows are matched by canonical path, so another spelling of the same folder finds its
        // window. If there is no canonical form, the path is compared as typed. The pointer
        // returned leads into the model's window list, so take what is needed from it before
        // changing the windows.
        const auto canonical = canonicalPath(path);
        for (const FinderWindow& w : model.windows()) {
            if (w.target == (canonical ? *canonical : path)) return &w;
        }
        return nullptr;
    }

    int open() {
        if (args_.size() != 1) return usage("open takes one folder path");
        auto finder = session();
        if (!finder) return 1;
        const auto opened = finder->finder().openFolder(args_[0]);
        if (!opened) return failure(opened.error().localizedDescription);
        // Follows a successful open only; a folder that cannot be opened leaves the frontmost
        // application as it was.
        finder->finder().activateFinder();
        return finish(*finder);
    }

    int close() {
        const bool all = takeFlag("--all");
        // Exactly one of the flag and a path must be given. "close" alone compares false with
        // false and "close --all PATH" true with true, so both are refused; the size test then
        // catches two paths.
        if (all == !args_.empty() || args_.size() > 1) return usage("close takes one folder path, or --all");
        auto finder = session();
        if (!finder) return 1;
        if (all) {
            finder->finder().closeAllWindows();
        } else {
            const FinderWindow* w = windowFor(finder->finder(), args_[0]);
            if (w == nullptr) return failure("no Finder window shows " + args_[0]);
            finder->finder().closeWindow(w->id);
        }
        return finish(*finder);
    }

    int activate() {
        if (!args_.empty()) return usage("activate takes no arguments");
        auto finder = session();
        if (!finder) return 1;
        finder->finder().activateFinder();
        return finish(*finder);
    }

    int front() {
        // An empty identifier is refused here, before it could be stored as the frontmost
        // application.
        if (args_.size() != 1 || args_[0].empty()) return usage("front takes one application bundle identifier");
        auto finder = session();
        if (!finder) return 1;
        finder->finder().setFrontmostApplication(args_[0]);
        return finish(*finder);
    }

    int windows() {
        const bool asJson = takeFlag("--json");
        if (!args_.empty()) return usage("windows takes only --json");
        // Listing changes nothing, so shared access is enough and no commit follows.
        auto finder = session(FinderSession::Access::shared);
        if (!finder) return 1;
        // The model is reached through the session, so finder has to stay alive as long as this
        // reference is used.
        const FinderModel& model = finder->finder();
        if (asJson) {
            QJsonArray list;
            int index = 1;
            for (const FinderWindow& w : model.windows()) {
                // The index is the place in the front-to-back order, starting at 1, and shifts as
                // windows move; the id belongs to the window.
                list.append(QJsonObject{{"index", index++},
                                        {"id", w.id},
                                        {"target", q(w.target)},
                                        {"view", q(std::string(viewName(w.view.view)))},
                                        {"arrangement", arrangementJson(w.view)}});
            }
            out_ << json(QJsonObject{
                {"frontmost", q(model.frontmostApplication())},
                {"windows", list},
                {"desktop", QJsonObject{{"target", q(model.desktopFolder())},
                                        {"arrangement", arrangementJson(model.desktopView())}}}});
            return 0;
        }
        out_ << "Frontmost: " << model.frontmostApplication() << "\n";
        if (model.windows().empty()) out_ << "No Finder windows.\n";
        int index = 1;
        for (const FinderWindow& w : model.windows()) {
            out_ << index++ << ". " << w.target << "  (" << viewName(w.view.view) << ", " << arrangementText(w.view)
                 << ")\n";
        }
        out_ << "Desktop: " << model.desktopFolder() << "  (" << arrangementText(model.desktopView()) << ")\n";
        return 0;
    }

    int show() {
        const bool asJson = takeFlag("--json");
        const bool desktop = takeFlag("--desktop");
        // The same test as in close: either a path or --desktop, not both and not neither.
        if (desktop == !args_.empty() || args_.size() > 1) return usage("show takes one folder path, or --desktop");
        auto finder = session(FinderSession::Access::shared);
        if (!finder) return 1;
        const FinderModel& model = finder->finder();
        // The desktop goes by a reserved window id, so the calls below serve it and ordinary
        // windows alike.
        int id = FinderModel::kDesktopWindowId;
        if (!desktop) {
            const FinderWindow* w = windowFor(model, args_[0]);
            if (w == nullptr) return failure("no Finder window shows " + args_[0] + " (open one with: quorvel-finder open PATH)");
            id = w->id;
        }
        // Dereferenced without a test because id is either the desktop's or that of a window just
        // found in this model.
        const FolderView view = *model.viewOf(id);
        const auto icons = model.iconGrid(id);
        // Settled before anything is printed, so a folder whose icons can't be worked out leaves
        // the output empty.
        if (!icons) return failure(icons.error().localizedDescription);
        if (asJson) {
            QJsonArray list;
            for (const IconPosition& icon : *icons) list.append(QJsonObject{{"name", q(icon.name)}, {"x", icon.x}, {"y", icon.y}});
            out_ << json(QJsonObject{{"folder", q(*model.targetOf(id))},
                                     {"view", q(std::string(viewName(view.view)))},
                                     {"arrangement", arrangementJson(view)},
                                     {"icons", list}});
            return 0;
        }
        out_ << (desktop ? "Desktop " : "") << *model.targetOf(id) << "  (" << viewName(view.view) << ", "
             << arrangementText(view) << ", " << icons->size() << (icons->size() == 1 ? " icon" : " icons") << ")\n";
        out_ << gridText(*icons);
        return 0;
    }

    int runScriptFile() {
        if (args_.size() != 1) return usage("run takes one script file");
        // A folder, a FIFO or a device is no script; none of them may block or flood the read.
        const RegularFileRead source = readRegularFile(args_[0], kMaxScriptBytes);
        if (source.status != RegularFileRead::Status::ok) {
            // The file is read before a host is chosen or a session opened, so an unreadable
            // script starts nothing.
            return failure("can't read the script file " + args_[0] + ": " + source.problem);
        }
        if (environment_.chooseScriptHost) {
            if (const ScriptHostFactory openHost = environment_.chooseScriptHost()) return runOnDesktop(source.bytes, openHost);
        }
        auto finder = session();
        if (!finder) return 1;
        const ScriptOutcome outcome = runScript(source.bytes, *finder, kBoundedRun);
        // What the script did before an error stays done, as in Finder.
        const auto saved = finder->commit();
        // The script's own error comes before a failed commit; if both happen, only the script's
        // is printed. The commit has already been tried by then.
        if (outcome.error) return failure(outcome.error->describe());
        if (saved) return failure(saved->localizedDescription);
        // A script without a result prints nothing and still succeeds.
        if (outcome.result) out_ << *outcome.result << "\n";
        return 0;
    }

    // The counterpart of the session path for a host made by the factory. There is no session
    // here, so nothing is committed.
    int runOnDesktop(const std::string& source, const ScriptHostFactory& openHost) {
        auto host = openHost();
        if (!host) return failure(host.error().localizedDescription);
        const ScriptOutcome outcome = runScript(source, **host, kBoundedRun);
        if (outcome.error) return failure(outcome.error->describe());
        if (outcome.result) out_ << *outcome.result << "\n";
        return 0;
    }

    int reset() {
        if (!args_.empty()) return usage("reset takes no arguments");
        auto finder = session();
        if (!finder) return 1;
        // Does not go through finish(): reset() on the session reports its own error and no commit
        // follows.
        if (auto error = finder->reset()) return failure(error->localizedDescription);
        return 0;
    }

    std::vector<std::string> args_;
    std::ostream& out_;
    std::ostream& err_;
    // Held by reference, so the environment must outlive the command; runFinderCommand meets this
    // by finishing the run before it returns.
    const CommandEnvironment& environment_;
};

}  // namespace

int runFinderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const CommandEnvironment& environment) {
    return Command(args, out, err, environment).run();
}

}  // namespace quorvel::finder
