// One poll with Finder frontmost: the window-paths script run as the app runs
// it (open the session, run, commit) on states of 1, 10 and 100 windows, each
// a folder of 10,000 files arranged by name. The summary shows how the cost
// grows with the number of windows.
//
//   build/bench/bench_finder_poll --benchmark_min_time=2
//
// The first run makes 1,000,000 empty files in /tmp (removed at the end),
// which takes a while before the timings start.

#include <benchmark/benchmark.h>

#include <string>

#include "FinderBenchStates.h"
#include "engine/FinderScripts.h"

namespace {

using quorvel::bench::folderStock;

constexpr int kFilesEach = 10000;

void BM_PollWindowPaths(benchmark::State& state) {
    const auto windows = static_cast<int>(state.range(0));
    state.SetLabel(std::to_string(windows) + " windows of 10,000 files");
    const auto places = folderStock().newPlaces();
    if (!quorvel::bench::arrangeWindows(places, folderStock().folders(windows, kFilesEach))) {
        state.SkipWithError("the windows could not be arranged");
        return;
    }
    const std::string& script = quorvel::FinderScripts::windowPathsScript();
    for (auto _ : state) {
        const std::string result = quorvel::bench::runAsTheAppDoes(places, script);
        if (result.empty() || result.starts_with("error: ")) {
            state.SkipWithError(result.c_str());
            break;
        }
    }
}
BENCHMARK(BM_PollWindowPaths)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return quorvel::bench::runWithRatios(argc, argv,
                                         {
                                             {"poll, 10 windows / 1 window", "BM_PollWindowPaths/10",
                                              "BM_PollWindowPaths/1", "grows with windows only"},
                                             {"poll, 100 windows / 1 window", "BM_PollWindowPaths/100",
                                              "BM_PollWindowPaths/1", "grows with windows only"},
                                         });
}
