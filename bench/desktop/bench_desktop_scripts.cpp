// The monitor's poll and the hot key's alignment, run against a real file
// manager the way quorvel runs them: a script host opened per run, the
// accessibility bus read by the program's one long-lived reader. Beside
// them, in the same run, the stand-in's poll of as many windows. Started by
// desktop-scripts.sh inside a private session.
//   bench_desktop_scripts xfce|caja|nemo ROUNDS FOLDER...
// Prints, per script: wall-clock milliseconds (mean, worst) and the CPU
// milliseconds of this process and of the reader, per run.
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "desktops/FinderBackends.h"
// An older tree (copied bench/ for a before column) has no long-lived reader.
#if __has_include("desktops/session/ReaderProcess.h")
#include "desktops/session/ReaderProcess.h"
#define QUORVEL_LONG_LIVED_READER 1
#endif
#include "engine/FinderScripts.h"
#include "finder/FinderSession.h"
#include "finder/Interpreter.h"

namespace {

using namespace quorvel;

double cpuMs(const std::string& statFile) {
    std::ifstream in(statFile);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    std::string field;
    for (char c : text.substr(close + 2)) {
        if (c == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (fields.size() < 13) return 0;
    return (std::stod(fields[11]) + std::stod(fields[12])) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ownCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::string readerStat() {
#ifdef QUORVEL_LONG_LIVED_READER
    const pid_t pid = session::ReaderProcess::shared()->processId();
    return pid > 0 ? "/proc/" + std::to_string(pid) + "/stat" : "";
#else
    return "";
#endif
}

struct Figures {
    double meanMs = 0;
    double worstMs = 0;
    double ownCpu = 0;
    double readerCpu = 0;
    std::string result;
};

template <typename Run>
Figures measure(int rounds, Run run) {
    Figures figures;
    // Warm: the reader starts and finds each window's widgets; the file manager makes the objects it was
    // asked for, and says so, so the reader keeps its listing from the second run on.
    figures.result = run();
    figures.result = run();
    const std::string reader = readerStat();
    const double cpu0 = ownCpuMs();
    const double reader0 = reader.empty() ? 0 : cpuMs(reader);
    double total = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        figures.result = run();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += ms;
        figures.worstMs = std::max(figures.worstMs, ms);
    }
    figures.meanMs = total / rounds;
    figures.ownCpu = (ownCpuMs() - cpu0) / rounds;
    figures.readerCpu = reader.empty() ? 0 : (cpuMs(reader) - reader0) / rounds;
    return figures;
}

void print(const char* what, const Figures& f) {
    std::printf("%-58s %7.1f ms (worst %6.1f)  cpu: quorvel %5.2f ms, reader %5.2f ms  [%s]\n", what, f.meanMs,
                f.worstMs, f.ownCpu, f.readerCpu, f.result.substr(0, 40).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_desktop_scripts xfce|caja|nemo ROUNDS FOLDER...\n");
        return 2;
    }
    const std::string name = argv[1];
    const int rounds = std::atoi(argv[2]);
    const std::vector<std::string> folders(argv + 3, argv + argc);
    const auto backend = name == "caja"   ? desktops::FinderBackend::caja
                         : name == "nemo" ? desktops::FinderBackend::nemo
                                          : desktops::FinderBackend::xfce;
    const finder::ScriptHostFactory open = desktops::scriptHostFactory(backend, {}, {});
    const auto runOnDesktop = [&](const std::string& script) {
        return [&open, script]() -> std::string {
            auto host = open();
            if (!host) return "error: " + host.error().description;
            const finder::ScriptOutcome outcome = finder::runScript(script, **host, finder::kBoundedRun);
            if (outcome.error) return "error: " + outcome.error->describe();
            return outcome.result.value_or("");
        };
    };

    // The stand-in with a window on each of the same folders, in a state of its own.
    const std::string scratch = std::string(std::getenv("HOME")) + "/stand-in";
    ::mkdir(scratch.c_str(), 0700);
    const finder::FinderPlaces places{scratch + "/state", scratch + "/Desktop"};
    {
        auto session = finder::FinderSession::open(places, {}, {});
        if (!session) return 1;
        for (const std::string& folder : folders) (void)(*session)->finder().openFolder(folder);
        (void)(*session)->commit();
    }
    const auto standIn = [&places]() -> std::string {
        auto session = finder::FinderSession::open(places, {}, {});
        if (!session) return "error: " + session.error().description;
        const finder::ScriptOutcome outcome = finder::runScript(FinderScripts::windowPathsScript(), **session,
                                                                finder::kBoundedRun);
        (void)(*session)->commit();
        return outcome.result.value_or("error");
    };

    std::printf("%s, %zu windows, %d rounds each\n", name.c_str(), folders.size(), rounds);
    const Figures poll = measure(rounds, runOnDesktop(FinderScripts::windowPathsScript()));
    const Figures standInPoll = measure(rounds, standIn);
    print("the monitor's poll (window paths), real file manager:", poll);
    print("the same poll, the stand-in with as many windows:", standInPoll);
    std::printf("%-58s %7.2f x wall, %5.2f x cpu (quorvel + reader)\n", "ratio, real / stand-in:",
                poll.meanMs / standInPoll.meanMs, (poll.ownCpu + poll.readerCpu) / standInPoll.ownCpu);
    // The hot key's script, by alternating sorts so that each run has a new order to show.
    const std::vector<std::string> terms{"name", "size"};
    std::size_t turn = 0;
    const auto alignFront = [&]() {
        return runOnDesktop(FinderScripts::frontWindowScript(terms[turn++ % terms.size()]))();
    };
    print("the hot key's script (align the front window, a new sort):", measure(rounds, alignFront));
    return 0;
}
