#!/usr/bin/env bash
# Times the viewer's load, line count and search against wc and grep on the
# same generated file, and prints one line each:
#   load+count: ours=S s wc-l=S s ratio=R
#   count: ours=S s wc-l=S s ratio=R
#   find-exact: ours=S s grep-F=S s ratio=R
#   find-nocase: ours=S s grep-iF=S s ratio=R
# and the peak memory of the load. Each figure is the best of a few runs on
# the cached file. Builds the Release benchmarks first if needed; runs
# bench/paint.sh on the same build afterwards when it is there.
#
# Environment: MOXT_BENCH_BUILD (build folder, default build-bench),
# MOXT_BENCH_SIZE (file size in bytes, default just under 1 GiB, never more
# than a load can hold), MOXT_BENCH_RUNS (default 3).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${MOXT_BENCH_BUILD:-$root/build-bench}
runs=${MOXT_BENCH_RUNS:-3}

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOXTII_TESTS=OFF >/dev/null
fi
ninja -C "$build" moxt_bench_tool moxt_bench >/dev/null
tool=$build/bench/moxt_bench_tool

work=$(mktemp -d "${TMPDIR:-/tmp}/moxt-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
file=$work/text.txt

# Just under 1 GiB: the largest file the reservation holds on a machine
# with 4 GiB or more is 1 GiB less 5 KiB.
size=${MOXT_BENCH_SIZE:-$((1024 * 1024 * 1024 - 1024 * 1024))}
capacity=$("$tool" capacity)
if [ "$size" -gt "$capacity" ]; then size=$capacity; fi
"$tool" generate "$file" "$size"
pattern="Moxt Needle Planted Near The End"

now() { date +%s.%N; }
# best CMD...: the shortest wall time of $runs runs, in seconds.
best() {
    local best="" start end t
    for _ in $(seq "$runs"); do
        start=$(now)
        "$@" >"$work/out" 2>&1
        end=$(now)
        t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
        best=$(awk -v t="$t" -v b="$best" 'BEGIN { print (b == "" || t < b) ? t : b }')
    done
    printf '%.4f' "$best"
}
# ours CMD...: the best "seconds=" figure the tool reports over $runs runs.
ours() {
    local best="" t
    for _ in $(seq "$runs"); do
        t=$("$@" | sed -n 's/.*seconds=\([0-9.]*\).*/\1/p')
        if [ -z "$t" ]; then echo "failed: $*" >&2; exit 1; fi
        best=$(awk -v t="$t" -v b="$best" 'BEGIN { print (b == "" || t < b) ? t : b }')
    done
    printf '%.4f' "$best"
}
line() { awk -v n="$1" -v o="$2" -v p="$3" -v t="$4" 'BEGIN { printf "%s: ours=%s s %s=%s s ratio=%.2f\n", n, o, p, t, o / t }'; }

cat "$file" >/dev/null  # into the page cache

wc_time=$(best wc -l "$file")
line "load+count" "$(ours "$tool" load-count "$file")" "wc-l" "$wc_time"
line "count" "$(ours "$tool" count "$file" 5)" "wc-l" "$wc_time"
line "find-exact" "$(ours "$tool" find "$file" "$pattern" exact 5)" "grep-F" "$(best grep -c -F "$pattern" "$file")"
line "find-nocase" "$(ours "$tool" find "$file" "$pattern" nocase 5)" "grep-iF" "$(best env LC_ALL=C grep -c -i -F "$pattern" "$file")"

# Peak memory of a load: the file itself and at most 32 MiB more.
peak=$("$tool" load-count "$file" | sed -n 's/.*peak_rss=\([0-9]*\).*/\1/p')
limit=$((size + 32 * 1024 * 1024))
verdict=within; if [ "$peak" -gt "$limit" ]; then verdict=OVER; fi
awk -v r="$peak" -v s="$size" -v l="$limit" -v v="$verdict" \
    'BEGIN { printf "load-peak: rss=%.1f MiB file=%.1f MiB limit=%.1f MiB %s\n", r / 1048576, s / 1048576, l / 1048576, v }'

# The paint figures, from the same Release build.
if [ -f "$here/paint.sh" ]; then
    ninja -C "$build" paint_bench >/dev/null 2>&1 || true
    sh "$here/paint.sh" "$build" || echo "paint.sh failed" >&2
fi
