#!/usr/bin/env bash
# Builds Quorvel and runs every test. Usage: scripts/test.sh [build-dir] [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" = 0 ]; then scripts/install-packages.sh --tests; fi

build="${1:-build-tests}"
shift || true
# A tree of its own, optimised lightly and without debug information: the
# tests compile in about half the time of the run command's build, and the
# optimiser's warnings still run. Options given after the tree override these.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
  -DQUORVEL_BUILD_TESTS=ON -DQUORVEL_BUILD_BENCH=ON "$@"
cmake --build "$build" -j2
ctest --test-dir "$build" --output-on-failure -j2
