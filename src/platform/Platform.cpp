/*
 * Holds the process-wide Platform in function-local statics, built on first use. Nothing locks
 * them, so installation must finish before other threads read.
 */
#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>

namespace quorvel {
namespace {

Platform& storage() {
    static Platform platform;
    return platform;
}

bool& installed() {
    static bool flag = false;
    return flag;
}

}  // namespace

void installSharedPlatform(Platform platform) {
    storage() = std::move(platform);
    installed() = true;
}

const Platform& sharedPlatform() {
    // Stops here rather than handing out null services.
    if (!installed()) {
        std::fputs("quorvel: a shared instance was used before the platform was installed\n", stderr);
        std::abort();
    }
    return storage();
}

}  // namespace quorvel
