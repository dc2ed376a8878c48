#!/bin/sh
# Median microseconds of one full 1280 by 1024 paint:
#   paint-text: us=N (1 GiB text file)
#   paint-text: us=N (256 MiB one-line file)
#   paint-hex: us=N (1 GiB binary file)
# Usage: bench/paint.sh [build directory]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
exe=$build/bench/paint_bench
if [ ! -x "$exe" ]; then
  echo "paint.sh: $exe not found; build the paint_bench target first" >&2
  exit 1
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$exe" --benchmark_repetitions=15 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 --benchmark_format=json >"$out"
python3 - "$out" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
def us(name):
    b = runs[name]
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
    return b["real_time"] * scale
print("paint-text: us=%.0f (1 GiB text file)" % us("BM_PaintText1GiB"))
print("paint-text: us=%.0f (256 MiB one-line file)" % us("BM_PaintTextOneLine256MiB"))
print("paint-hex: us=%.0f (1 GiB binary file)" % us("BM_PaintHex1GiB"))
PY
