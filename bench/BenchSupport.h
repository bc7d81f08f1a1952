// What the benchmarks share: scratch folders in /tmp, folders of many files,
// and a main that prints, after the usual table, each measure next to its
// baseline as a ratio, so that one run gives the comparison.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::bench {

// A fresh folder under /tmp, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/quorvel-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no scratch folder in /tmp");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Creates `folder` holding `count` empty files named "File <n>.txt".
inline void makeFolderOfEmptyFiles(const std::string& folder, int count) {
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        const std::string name = folder + "/File " + std::to_string(i) + ".txt";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) throw std::runtime_error("can't create " + name);
        ::close(fd);
    }
}

// One line of the summary: the mean wall-clock time of `measure` divided by
// that of `baseline` (benchmark names as registered, without "/real_time").
struct Ratio {
    std::string label;
    std::string measure;
    std::string baseline;
    std::string goal;  // printed beside the ratio; may be empty
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the stock main decides.
    RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            Totals& totals = totals_[name];
            totals.seconds += run.real_accumulated_time;
            totals.iterations += static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration, or a negative number when the benchmark did not run.
    double secondsPerIteration(const std::string& name) const {
        const auto it = totals_.find(name);
        return it == totals_.end() ? -1 : it->second.seconds / it->second.iterations;
    }

private:
    struct Totals {
        double seconds = 0;
        double iterations = 0;
    };
    std::map<std::string, Totals> totals_;
};

inline void printRatios(const RatioReporter& reporter, const std::vector<Ratio>& ratios) {
    std::printf("\n%-76s %12s %12s %8s  %s\n", "ratio", "measure ms", "baseline ms", "ratio", "goal");
    for (const Ratio& ratio : ratios) {
        const double measure = reporter.secondsPerIteration(ratio.measure);
        const double baseline = reporter.secondsPerIteration(ratio.baseline);
        if (measure < 0 || baseline <= 0) {
            std::printf("%-76s %12s %12s %8s  (not run)\n", ratio.label.c_str(), "-", "-", "-");
            continue;
        }
        std::printf("%-76s %12.3f %12.3f %7.2fx  %s\n", ratio.label.c_str(), measure * 1e3, baseline * 1e3,
                    measure / baseline, ratio.goal.c_str());
    }
    std::fflush(stdout);
}

// Runs the selected benchmarks as the stock main does, then the ratios.
inline int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter, ratios);
    benchmark::Shutdown();
    return 0;
}

}  // namespace quorvel::bench
