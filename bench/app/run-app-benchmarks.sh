#!/bin/bash
# Process-level benchmarks of a quorvel build: idle cost, one folder-monitor
# poll, the tray menu's round trip and one alignment end to end, each beside
# its yardstick (a bare Qt tray app, one durable file replacement) in the same
# run, with the ratios in one table. See bench/README.md.
#
# Usage: bench/app/run-app-benchmarks.sh QUORVEL_BUILD_DIR
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1/src/quorvel" ] || [ ! -x "$1/src/finder/quorvel-finder" ]; then
    echo "Usage: $0 QUORVEL_BUILD_DIR (a build with src/quorvel and src/finder/quorvel-finder)" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
scratch=${BENCH_SCRATCH:-/tmp/quorvel-app-bench}
export BENCH_SCRATCH=$scratch

# Tools only the benchmarks use; installed here rather than for every build.
missing=()
for tool in strace:strace dunst:dunst Xvfb:xvfb dbus-daemon:dbus cmake:cmake ninja:ninja-build; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
/usr/bin/python3 -c 'import gi; gi.require_version("Gio", "2.0"); from gi.repository import Gio' 2>/dev/null \
    || missing+=(python3-gi gir1.2-glib-2.0)
if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The yardsticks, built on their own so that any build of quorvel can be measured.
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-$(command -v ccache || true)}
# One build folder per source tree: CMake ties a build folder to its sources.
yardsticks="$scratch/yardsticks-$(printf '%s' "$here" | md5sum | cut -c1-8)"
cmake -S "$here" -B "$yardsticks" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$yardsticks" -j2 >/dev/null

"$build/src/quorvel" --version
exec /usr/bin/python3 -B "$here/app_bench.py" "$build/src/quorvel" "$build/src/finder/quorvel-finder" \
    "$yardsticks/bare_tray_app" "$yardsticks/atomic_write"
