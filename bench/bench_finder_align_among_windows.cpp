// Aligning the front window (the real align-window script, through a session
// as the app runs it, by modification date and by name in turn) when it is
// Finder's only window, next to the same with 30 other windows of 1,000 files
// and with 100 other windows of 10,000 files already arranged. The aligned folder holds 1,000 files in every case.
// The summary gives each crowded case as a multiple of the window alone.
//
//   build/bench/bench_finder_align_among_windows --benchmark_min_time=2
//
// The first run of the crowded cases makes 1,030,000 empty files in /tmp
// (removed at the end), which takes a while before the timings start.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "FinderBenchStates.h"
#include "engine/FinderScripts.h"

namespace {

using quorvel::bench::folderStock;

constexpr int kAlignedFiles = 1000;

struct Crowd {
    int windows;
    int filesEach;
};
const Crowd kCrowds[] = {{0, 0}, {30, 1000}, {100, 10000}};
constexpr int kAlignedFolderIndex = 30;  // past the 30 folders of 1,000 files

void BM_AlignFrontWindow(benchmark::State& state) {
    const Crowd crowd = kCrowds[state.range(0)];
    state.SetLabel(std::to_string(crowd.windows) + " other windows of " + std::to_string(crowd.filesEach) + " files");
    // The aligned folder comes after every crowd's folders, so it is never one of them.
    const std::string aligned = folderStock().folders(kAlignedFolderIndex + 1, kAlignedFiles).back();
    std::vector<std::string> folders = folderStock().folders(crowd.windows, crowd.filesEach);
    folders.push_back(aligned);
    const auto places = folderStock().newPlaces();
    if (!quorvel::bench::arrangeWindows(places, folders)) {
        state.SkipWithError("the windows could not be arranged");
        return;
    }
    // Each run changes the arrangement, so that every run has something to keep.
    const std::string scripts[] = {quorvel::FinderScripts::frontWindowScript("modification date"),
                                   quorvel::FinderScripts::frontWindowScript("name")};
    std::size_t run = 0;
    for (auto _ : state) {
        const std::string result = quorvel::bench::runAsTheAppDoes(places, scripts[run++ % 2]);
        if (result != "OK") {
            state.SkipWithError(result.c_str());
            break;
        }
    }
}
BENCHMARK(BM_AlignFrontWindow)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return quorvel::bench::runWithRatios(
        argc, argv,
        {
            {"align a window, 30 other windows of 1,000 files / alone", "BM_AlignFrontWindow/1",
             "BM_AlignFrontWindow/0", "goal <= 1.2x"},
            {"align a window, 100 other windows of 10,000 files / alone", "BM_AlignFrontWindow/2",
             "BM_AlignFrontWindow/0", "goal <= 1.2x"},
        });
}
