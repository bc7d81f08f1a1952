#!/usr/bin/env bash
# Builds Quorvel and starts it: only what running needs is installed and
# built (the two programs, without the tests and benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" = 0 ]; then scripts/install-packages.sh; fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF
cmake --build build -j2 --target quorvel quorvel-finder
if [ -x build/src/quorvel ]; then
  exec build/src/quorvel "$@"
fi
echo "The build did not produce build/src/quorvel." >&2
exit 1
