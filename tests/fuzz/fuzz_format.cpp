// Any bytes as a localised format, with a text and an integer argument: the
// formatter must never read past its arguments or crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string format(reinterpret_cast<const char*>(data), size);
    (void)quorvel::formatString(format, {std::string("text"), std::int64_t{-42}});
    (void)quorvel::formatString(format, {});
    return 0;
}
