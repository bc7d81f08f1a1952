// Any bytes as the preferences file: the loader must refuse or accept without
// crashing, and whatever it accepts must save and load back to the same
// values (compared as their encoding, so that reals compare bit for bit).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "linux/PlistCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto loaded = quorvel::plist::decode(bytes);
    if (!loaded) return 0;
    const std::string saved = quorvel::plist::encode(*loaded);
    const auto reloaded = quorvel::plist::decode(saved);
    if (!reloaded) std::abort();
    if (quorvel::plist::encode(*reloaded) != saved) std::abort();
    return 0;
}
