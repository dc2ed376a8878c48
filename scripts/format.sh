#!/usr/bin/env bash
# Formats every C++ source of the project with clang-format (.clang-format
# at the top). With --check, changes nothing and fails, naming the files,
# when any source is not formatted: CI runs it so.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${sources[@]}"
else
  clang-format -i "${sources[@]}"
fi
