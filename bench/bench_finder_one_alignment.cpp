// One alignment of a folder of 10,000 files: the align script ("set
// arrangement" then "clean up") next to a script that only cleans up, by name
// and by kind. Measured twice: the scripts alone on a session kept open, and
// each run as the app does it (open the session, run, commit). The summary
// gives the align script as a multiple of the clean-up alone.
//
//   build/bench/bench_finder_one_alignment --benchmark_min_time=2

#include <benchmark/benchmark.h>

#include <string>

#include "FinderBenchStates.h"
#include "engine/FinderScripts.h"

namespace {

using quorvel::bench::folderStock;

constexpr int kFiles = 10000;
const char* const kTerms[] = {"name", "kind"};

std::string cleanUpOnlyScript(const std::string& term) {
    return "tell application \"Finder\"\n"
           "    set w to front Finder window\n"
           "    set current view of w to icon view\n"
           "    clean up w by " + term + "\n"
           "    return \"OK\"\n"
           "end tell";
}

std::string scriptFor(bool align, const std::string& term) {
    return align ? quorvel::FinderScripts::frontWindowScript(term) : cleanUpOnlyScript(term);
}

quorvel::finder::FinderPlaces arrangedState() {
    auto places = folderStock().newPlaces();
    if (!quorvel::bench::arrangeWindows(places, folderStock().folders(1, kFiles))) places.stateDirectory.clear();
    return places;
}

// range(0): 1 for the align script, 0 for clean up alone; range(1): the term.
void BM_ScriptInOpenSession(benchmark::State& state) {
    const std::string term = kTerms[state.range(1)];
    state.SetLabel((state.range(0) != 0 ? "align script by " : "clean up alone by ") + term);
    const auto places = arrangedState();
    auto session = quorvel::finder::FinderSession::open(places, {}, {});
    if (places.stateDirectory.empty() || !session) {
        state.SkipWithError("no state to run on");
        return;
    }
    const std::string script = scriptFor(state.range(0) != 0, term);
    for (auto _ : state) {
        if (quorvel::finder::runScript(script, **session).result != "OK") {
            state.SkipWithError("the script failed");
            break;
        }
    }
}
BENCHMARK(BM_ScriptInOpenSession)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScriptAsTheAppRunsIt(benchmark::State& state) {
    const std::string term = kTerms[state.range(1)];
    state.SetLabel((state.range(0) != 0 ? "align script by " : "clean up alone by ") + term);
    const auto places = arrangedState();
    if (places.stateDirectory.empty()) {
        state.SkipWithError("no state to run on");
        return;
    }
    const std::string script = scriptFor(state.range(0) != 0, term);
    for (auto _ : state) {
        const std::string result = quorvel::bench::runAsTheAppDoes(places, script);
        if (result != "OK") {
            state.SkipWithError(result.c_str());
            break;
        }
    }
}
BENCHMARK(BM_ScriptAsTheAppRunsIt)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return quorvel::bench::runWithRatios(
        argc, argv,
        {
            {"align script / clean up alone, by name, open session", "BM_ScriptInOpenSession/1/0",
             "BM_ScriptInOpenSession/0/0", "goal ~1x"},
            {"align script / clean up alone, by kind, open session", "BM_ScriptInOpenSession/1/1",
             "BM_ScriptInOpenSession/0/1", "goal ~1x"},
            {"align script / clean up alone, by name, as the app runs it", "BM_ScriptAsTheAppRunsIt/1/0",
             "BM_ScriptAsTheAppRunsIt/0/0", "goal ~1x"},
            {"align script / clean up alone, by kind, as the app runs it", "BM_ScriptAsTheAppRunsIt/1/1",
             "BM_ScriptAsTheAppRunsIt/0/1", "goal ~1x"},
        });
}
