#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer on FILE.
#   scripts/run.sh [FILE]
# The build type is test.sh's, so the two share build/ (or $BUILD_DIR, as
# build.sh takes it) without rebuilding.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release
exec "${BUILD_DIR:-$root/build}/moxtii" "$@"
