#!/usr/bin/env bash
# Builds Quorvel and runs every test. Usage: scripts/test.sh [build-dir] [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" = 0 ]; then scripts/install-packages.sh --tests; fi

build="${1:-build}"
shift || true
# The tests are switched on explicitly: the run command may have configured
# the same tree without them.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVEL_BUILD_TESTS=ON -DQUORVEL_BUILD_BENCH=ON "$@"
cmake --build "$build" -j2
ctest --test-dir "$build" --output-on-failure -j2
