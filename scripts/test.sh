#!/usr/bin/env bash
# Installs what is missing, builds and runs every test through CTest.
# Exits nonzero on any failure. Extra arguments go to CMake (for example
# -DMOXTII_SANITIZE=address,undefined with BUILD_DIR=build-asan). The build
# type is run.sh's, so the two share build/ without rebuilding.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
BUILD_DIR="$build" "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release "$@"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" ${CTEST_ARGS:-}
