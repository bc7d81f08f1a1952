// Feeds arbitrary bytes to the interpreter as a script, against Finder in
// memory over an empty desktop folder. Nothing may crash, hang or leak; every
// input ends with an answer or an error that names a line.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "finder/FinderModel.h"
#include "finder/Interpreter.h"

namespace {

class FuzzHost : public quorvel::finder::ScriptHost {
public:
    explicit FuzzHost(std::string desktop) : model_(std::move(desktop)) {}
    quorvel::finder::FinderModel& finder() override { return model_; }
    std::optional<std::string> delay(double) override { return std::nullopt; }

private:
    quorvel::finder::FinderModel model_;
};

const std::string& desktopFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/quorvel-fuzz-desktop-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/nonexistent");
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzHost host(desktopFolder());
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const quorvel::finder::ScriptOutcome outcome = quorvel::finder::runScript(source, host, {10000});
    if (outcome.error && outcome.error->line < 1) std::abort();  // every error names its line
    if (outcome.error && outcome.result) std::abort();
    return 0;
}
