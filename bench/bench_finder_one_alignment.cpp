// One alignment of a folder of 10,000 files: the align script ("set
// arrangement" then "clean up") next to a script that only cleans up, by name
// and by kind, each starting from a window already arranged that way and from
// one not arranged (put back so, untimed, before every run). Measured twice:
// the scripts alone on a session kept open, and each run as the app does it
// (open the session, run, commit). The summary gives the align script as a
// multiple of the clean-up alone.
//
//   build/bench/bench_finder_one_alignment --benchmark_min_time=2

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "FinderBenchStates.h"
#include "engine/FinderScripts.h"

namespace {

using quorvel::bench::folderStock;

constexpr int kFiles = 10000;
const char* const kTerms[] = {"name", "kind"};
// Putting the window back takes a layout, untimed but not free: a fixed number
// of runs keeps a quick script from asking for thousands of them.
constexpr benchmark::IterationCount kRunsFromUnarranged = 30;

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

// range(0): 1 for the align script, 0 for clean up alone; range(1): the term;
// range(2): 1 when each run starts from a window that is not arranged.
struct Variant {
    bool align;
    std::string term;
    bool fromUnarranged;

    explicit Variant(const benchmark::State& state)
        : align(state.range(0) != 0), term(kTerms[state.range(1)]), fromUnarranged(state.range(2) != 0) {}
    std::string label() const {
        return (align ? "align script by " : "clean up alone by ") + term +
               (fromUnarranged ? ", window not arranged" : ", window arranged");
    }
};

bool unarrangeFrontWindow(quorvel::finder::FinderModel& model) {
    return !model.windows().empty() && !model.setArrangement(model.windows().front().id, std::nullopt);
}

quorvel::finder::FinderPlaces arrangedState() {
    auto places = folderStock().newPlaces();
    if (!quorvel::bench::arrangeWindows(places, folderStock().folders(1, kFiles))) places.stateDirectory.clear();
    return places;
}

// The loop both ways share: put the window back (untimed) when the variant
// starts from one not arranged, then run the script.
template <typename Unarrange, typename Run>
void measure(benchmark::State& state, const Variant& variant, Unarrange unarrange, Run run) {
    for (auto _ : state) {
        if (variant.fromUnarranged) {
            state.PauseTiming();
            const bool unarranged = unarrange();
            state.ResumeTiming();
            if (!unarranged) state.SkipWithError("the window could not be unarranged");
        }
        if (const std::string result = run(); result != "OK") {
            state.SkipWithError(("the script answered " + result).c_str());
            break;
        }
    }
}

void BM_ScriptInOpenSession(benchmark::State& state) {
    const Variant variant(state);
    state.SetLabel(variant.label());
    const auto places = arrangedState();
    auto session = quorvel::finder::FinderSession::open(places, {}, {});
    if (places.stateDirectory.empty() || !session) {
        state.SkipWithError("no state to run on");
        return;
    }
    const std::string script = scriptFor(variant.align, variant.term);
    measure(
        state, variant, [&] { return unarrangeFrontWindow((*session)->finder()); },
        [&] { return quorvel::finder::runScript(script, **session).result.value_or(""); });
}

void BM_ScriptAsTheAppRunsIt(benchmark::State& state) {
    const Variant variant(state);
    state.SetLabel(variant.label());
    const auto places = arrangedState();
    if (places.stateDirectory.empty()) {
        state.SkipWithError("no state to run on");
        return;
    }
    const std::string script = scriptFor(variant.align, variant.term);
    const auto unarrange = [&] {
        auto session = quorvel::finder::FinderSession::open(places, {}, {});
        return session && unarrangeFrontWindow((*session)->finder()) && !(*session)->commit();
    };
    measure(state, variant, unarrange, [&] { return quorvel::bench::runAsTheAppDoes(places, script); });
}

// Every variant of one way of running: from an arranged window for a time,
// from one that is not arranged a fixed number of runs.
void registerVariants(const char* name, void (*run)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, run)
        ->ArgsProduct({{0, 1}, {0, 1}, {0}})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(name, run)
        ->ArgsProduct({{0, 1}, {0, 1}, {1}})
        ->Iterations(kRunsFromUnarranged)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
    registerVariants("BM_ScriptInOpenSession", BM_ScriptInOpenSession);
    registerVariants("BM_ScriptAsTheAppRunsIt", BM_ScriptAsTheAppRunsIt);
    std::vector<quorvel::bench::Ratio> ratios;
    for (const char* mode : {"BM_ScriptInOpenSession", "BM_ScriptAsTheAppRunsIt"}) {
        for (int term = 0; term < 2; ++term) {
            for (int unarranged = 0; unarranged < 2; ++unarranged) {
                const std::string args = "/" + std::to_string(term) + "/" + std::to_string(unarranged);
                ratios.push_back({std::string("align script / clean up alone, by ") + kTerms[term] +
                                      (unarranged != 0 ? ", from not arranged, " : ", from arranged, ") +
                                      (mode == std::string("BM_ScriptInOpenSession") ? "open session" : "as the app"),
                                  mode + std::string("/1") + args, mode + std::string("/0") + args, "goal ~1x"});
            }
        }
    }
    return quorvel::bench::runWithRatios(argc, argv, ratios);
}
