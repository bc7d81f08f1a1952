// Any bytes as the Finder state file: the reader must refuse or accept without
// crashing, and whatever it accepts must write and read back to the same
// model (compared as the written text).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "finder/FinderStateFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string desktop = "/d";
    const std::string json(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto model = quorvel::finder::modelFromJson(json, desktop, why);
    if (!model) {
        if (why.empty()) std::abort();
        return 0;
    }
    const std::string written = quorvel::finder::modelToJson(*model);
    const auto reread = quorvel::finder::modelFromJson(written, desktop, why);
    if (!reread) std::abort();
    if (quorvel::finder::modelToJson(*reread) != written) std::abort();
    if (reread->windows().size() != model->windows().size()) std::abort();
    for (std::size_t i = 0; i < model->windows().size(); ++i) {
        if (reread->windows()[i].target != model->windows()[i].target) std::abort();
        if (reread->windows()[i].id != model->windows()[i].id) std::abort();
    }
    return 0;
}
