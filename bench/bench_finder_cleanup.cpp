// "clean up ... by X" on a folder of 10,000 files, for each criterion, next
// to `ls -l --sort=size` on the same folder in the same run; and clean up by
// kind on a second folder of 10,000 files whose names have no extension, so
// each kind comes from the content. All figures are wall-clock time per run;
// the summary at the end gives each clean-up as a multiple of `ls`.
//
//   build/bench/bench_finder_cleanup --benchmark_min_time=2

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "engine/FinderScripts.h"
#include "finder/FinderSession.h"
#include "finder/IconLayout.h"
#include "finder/Interpreter.h"
#include "BenchSupport.h"

extern char** environ;

namespace {

using quorvel::finder::ArrangeBy;

// Both fixtures make this many files, and the layout benchmarks expect exactly as many entries
// back.
constexpr int kFiles = 10000;

// A folder of 10,000 files of mixed kinds, sizes and dates, made once.
class Fixture {
public:
    Fixture() {
        char pattern[] = "/tmp/quorvel-bench-XXXXXX";
        root_ = ::mkdtemp(pattern);
        folder_ = root_ + "/files";
        std::filesystem::create_directories(folder_);
        // Chosen by i % 10 below, so each extension gets 1,000 files.
        const char* extensions[] = {"txt", "png", "md", "pdf", "jpg", "c", "h", "json", "html", "mp3"};
        // The fixed seed and wrapping unsigned arithmetic give the same names and sizes on every
        // run. Only the dates move, since they count back from the current time.
        unsigned seed = 12345;
        const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (int i = 0; i < kFiles; ++i) {
            // The random number scatters the name order, and the index after it keeps names unique
            // when that number repeats.
            const std::string name = folder_ + "/File " + std::to_string(next() % 100000) + "-" + std::to_string(i) +
                                     "." + extensions[i % 10];
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::ftruncate(fd, static_cast<off_t>(next() % 65536));
            // Up to 9,999,999 seconds back, about 115 days. The times are set after the resize,
            // because resizing would itself renew the modification time.
            const timespec when{std::time(nullptr) - static_cast<time_t>(next() % 10000000), 0};
            const timespec times[2] = {when, when};
            ::futimens(fd, times);
            ::close(fd);
        }
    }
    ~Fixture() { std::filesystem::remove_all(root_); }

    const std::string& folder() const { return folder_; }
    // Beside the files folder, not inside it, so that saved state never adds to the 10,000 entries
    // being laid out.
    std::string stateDirectory() const { return root_ + "/state"; }

private:
    std::string root_;
    std::string folder_;
};

Fixture& fixture() {
    // Made on the first call, shared by every benchmark that asks, and destroyed at program exit,
    // which removes the files.
    static Fixture instance;
    return instance;
}

// 10,000 files whose names have no extension, with the contents a download
// or build folder holds: empty files, text, common binary headers, and many
// zero-filled files. Their kinds all come from content sniffing.
class NoExtensionFixture {
public:
    NoExtensionFixture() : folder_(scratch_.path() + "/files") {
        std::filesystem::create_directories(folder_);
        // The length is given because the bytes contain zeros, where a plain C string would end.
        const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        const std::string pdf = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n";
        // The literal is split after \x7f because E is a hex digit and would be read as part of
        // the escape.
        const std::string elf("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3e\0", 20);
        const std::string shell = "#!/bin/sh\nset -e\nexec \"$@\"\n";
        const std::string text = "Notes from the meeting\n\nEveryone agreed on the plan.\n";
        unsigned seed = 54321;
        const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = folder_ + "/File " + std::to_string(next() % 100000) + "-" + std::to_string(i);
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            std::string head;
            // Of every 20 files, 2 are empty, 4 are text, 4 have one header each and 10 have no
            // head. Over 10,000 files that is 1,000 empty, 2,000 text, 500 of each header and
            // 5,000 of zeros alone.
            switch (i % 20) {
                case 0: case 1: break;  // empty
                case 2: case 3: case 4: case 5: head = text + std::to_string(i) + "\n"; break;
                case 6: head = png; break;
                case 7: head = pdf; break;
                case 8: head = elf; break;
                case 9: head = shell; break;
                default: break;  // zero-filled below
            }
            if (!head.empty()) (void)::write(fd, head.data(), head.size());
            // Extends the file with zeros past its head, by 1 to 65,536 bytes, so the head is
            // never cut. The 16-byte PNG head gives files of 17 to 65,552 bytes. Empty and text
            // files keep their length.
            if (i % 20 >= 6) ::ftruncate(fd, static_cast<off_t>(head.size() + next() % 65536 + 1));
            ::close(fd);
        }
    }

    const std::string& folder() const { return folder_; }

private:
    // Must stay declared before folder_, whose initializer uses its path.
    quorvel::bench::ScratchFolder scratch_;
    std::string folder_;
};

NoExtensionFixture& noExtensionFixture() {
    static NoExtensionFixture instance;
    return instance;
}

// The position here is the benchmark argument, so BM_CleanUp/1 is kind. The names in main rely on
// this order, and a new criterion also needs a wider DenseRange.
const ArrangeBy kCriteria[] = {ArrangeBy::name, ArrangeBy::kind, ArrangeBy::modificationDate,
                               ArrangeBy::creationDate, ArrangeBy::size};

// Each timed run covers starting ls, its whole listing and waiting for its exit. No shell is
// involved, so the folder path needs no quoting.
void lsSortSize(benchmark::State& state, const std::string& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The listing is still formatted and written, but a terminal's speed doesn't enter the figure.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* const argv[] = {const_cast<char*>("ls"), const_cast<char*>("-l"), const_cast<char*>("--sort=size"),
                          const_cast<char*>(folder.c_str()), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        // The result is an error number, zero on success. Breaking out, rather than returning,
        // still reaches the destroy call below.
        if (posix_spawnp(&pid, "ls", &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("ls could not be started");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

// The folder argument is evaluated before the loop starts, so making the files on first use stays
// out of the timing.
void BM_LsSortSize(benchmark::State& state) { lsSortSize(state, fixture().folder()); }
// Wall-clock time matters here because the work happens in a child process, while this one mostly
// waits.
BENCHMARK(BM_LsSortSize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LsSortSize_NoExtension(benchmark::State& state) { lsSortSize(state, noExtensionFixture().folder()); }
BENCHMARK(BM_LsSortSize_NoExtension)->Unit(benchmark::kMillisecond)->UseRealTime();

// The layout alone: read the folder, sort, place.
void BM_CleanUp(benchmark::State& state) {
    const ArrangeBy by = kCriteria[state.range(0)];
    state.SetLabel(std::string(quorvel::finder::termOf(by)));
    for (auto _ : state) {
        auto layout = quorvel::finder::cleanUpLayout(fixture().folder(), by,
                                                     quorvel::finder::GridOrigin::windowTopLeftByRows);
        // A layout must hold one position per file. Anything else marks the benchmark as failed,
        // so a partial layout can't pass for a quick one.
        if (!layout || layout->size() != kFiles) state.SkipWithError("unexpected layout");
        benchmark::DoNotOptimize(layout);
    }
}
BENCHMARK(BM_CleanUp)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CleanUpByKind_NoExtension(benchmark::State& state) {
    for (auto _ : state) {
        // The same call as in BM_CleanUp, but with no extension in the names, so it is compared
        // with ls on this same folder.
        auto layout = quorvel::finder::cleanUpLayout(noExtensionFixture().folder(), ArrangeBy::kind,
                                                     quorvel::finder::GridOrigin::windowTopLeftByRows);
        if (!layout || layout->size() != kFiles) state.SkipWithError("unexpected layout");
        benchmark::DoNotOptimize(layout);
    }
}
BENCHMARK(BM_CleanUpByKind_NoExtension)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a user waits for: the whole front-window script through the state
// file (lock, read, parse, run, write 10,000 positions).
void BM_FrontWindowScript(benchmark::State& state) {
    const ArrangeBy by = kCriteria[state.range(0)];
    const std::string term(quorvel::finder::termOf(by));
    state.SetLabel(term);
    const quorvel::finder::FinderPlaces places{fixture().stateDirectory(), fixture().folder() + "/none"};
    {
        // The five criteria share one state directory, so windows left by an earlier one are
        // closed first, leaving this folder's window in front. The enclosing block ends this
        // session before the timed loop opens its own.
        auto session = quorvel::finder::FinderSession::open(places, {}, {});
        (*session)->finder().closeAllWindows();
        (void)(*session)->finder().openFolder(fixture().folder());
        (void)(*session)->commit();
    }
    const std::string script = quorvel::FinderScripts::frontWindowScript(term);
    for (auto _ : state) {
        // Each run opens what the previous one committed, so from the second run on the window has
        // already been through this script.
        auto session = quorvel::finder::FinderSession::open(places, {}, {});
        const auto outcome = quorvel::finder::runScript(script, **session);
        // The commit belongs to the timed work and runs only after the script answered OK. It
        // returns a value only on failure, so a true result here means the save failed.
        if (outcome.result != "OK" || (*session)->commit()) state.SkipWithError("the script failed");
    }
}
BENCHMARK(BM_FrontWindowScript)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    using quorvel::bench::Ratio;
    // Names must match the reporter's keys: the function, then "/" and the argument if there is
    // one. A misspelt name, or one left out by a filter, prints "(not run)". Below 1x is faster
    // than ls: 20 ms against 40 ms prints 0.50x.
    return quorvel::bench::runWithRatios(
        argc, argv,
        {
            {"clean up by kind, mixed extensions / ls -l --sort=size", "BM_CleanUp/1", "BM_LsSortSize", "goal <= 0.5x"},
            {"clean up by kind, no extension / ls -l --sort=size", "BM_CleanUpByKind_NoExtension",
             "BM_LsSortSize_NoExtension", "goal <= 2x"},
            {"clean up by name / ls -l --sort=size", "BM_CleanUp/0", "BM_LsSortSize", ""},
            {"clean up by modification date / ls -l --sort=size", "BM_CleanUp/2", "BM_LsSortSize", ""},
            {"clean up by creation date / ls -l --sort=size", "BM_CleanUp/3", "BM_LsSortSize", ""},
            {"clean up by size / ls -l --sort=size", "BM_CleanUp/4", "BM_LsSortSize", ""},
        });
}
