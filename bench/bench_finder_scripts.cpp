#include <benchmark/benchmark.h>

#include "engine/FinderScripts.h"

// Building a script happens once per alignment; this keeps an eye on it.
static void BM_OpenFolderScript(benchmark::State& state) {
    const std::string path = "/Users/someone/Projects/with \"quotes\" and \\ backslashes/";
    for (auto _ : state) {
        benchmark::DoNotOptimize(quorvel::FinderScripts::openFolderScript(path, "modification date"));
    }
}
BENCHMARK(BM_OpenFolderScript);
