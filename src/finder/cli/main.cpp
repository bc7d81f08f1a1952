/*
 * Starts the command-line tool: it reads the --finder choice, fills in the environment and hands
 * the remaining arguments to runFinderCommand, whose status becomes the exit status. The backend
 * is not chosen here but in a callback, which only the run command calls.
 */
#include <iostream>
#include <string>
#include <vector>

#include "desktops/DesktopTurn.h"
#include "desktops/FinderBackends.h"
#include "finder/UserPlaces.h"
#include "finder/cli/FinderCommand.h"

int main(int argc, char** argv) {
    using namespace quorvel;
    // Comes before args is built, so that the option is dealt with ahead of the command's own
    // arguments.
    const auto finderOption = desktops::takeFinderOption(argc, argv);
    if (!finderOption.error.empty()) {
        std::cerr << "quorvel-finder: " << finderOption.error << "\n";
        return 2;
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    finder::CommandEnvironment environment;
    environment.places = finderPlaces();
    // Captures environment by reference because the callback is stored inside it and reads its
    // sleeper when called; environment lives until main returns.
    environment.chooseScriptHost = [&environment, finderOption]() -> finder::ScriptHostFactory {
        const desktops::FinderChoice choice = desktops::chooseBackend(finderOption.request);
        // Silent on the stand-in unless asked, so the stand-in's output stays as it was.
        if (finderOption.given || choice.backend != desktops::FinderBackend::standIn) {
            std::cerr << "quorvel-finder: " << choice.logLine << "\n";
        }
        // Quorvel's own runs on the desktop and this one take turns.
        return desktops::takingTurns(
            desktops::scriptHostFactory(choice.backend, environment.sleeper),
            {desktops::DesktopTurn::defaultLockPath(), "quorvel-finder", desktops::DesktopTurn::kLongestWait,
             desktops::DesktopTurn::kRetryEvery, {}, [](const std::string& holder) {
                 std::cerr << "quorvel-finder: waiting for " << holder << ", which is driving the desktop\n";
             }});
    };
    // A non-empty onlyRun makes known commands other than run end with this text and status 2.
    if (finderOption.given && finderOption.request == desktops::FinderRequest::xfce) {
        environment.onlyRun = "with --finder xfce only run is available; the other commands play the stand-in";
    }
    return finder::runFinderCommand(args, std::cout, std::cerr, environment);
}
