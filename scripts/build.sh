#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR), with any extra CMake
# options given.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
ninja -C "$build"
