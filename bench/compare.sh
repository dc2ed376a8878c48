#!/usr/bin/env bash
# Whole processes against whole processes, on the same generated files:
# the bench tool (exec, reserve, load, count or find, exit) against wc -l,
# grep -c -F, LC_ALL=C grep -c -i -F and rg. Every pair of commands runs
# the same number of times, interleaved (ours, peer, ours, peer, ...), so
# that the machine's load falls on both alike; each line gives medians,
# the min-max spread and the load average when it was taken:
#   NAME: ours=S s [MIN-MAX] PEER=S s [MIN-MAX] ratio=R load=L
# First with the files in the page cache and the runs back to back (warm),
# then with a pause of 20 s before every run (after idle, as a user's open
# comes). Before timing anything it checks that our line count equals
# wc -l's and our first hit's offset equals grep -b -o's, and stops with
# "MISMATCH" if not. Also: the line count kernel in process (a file
# without CR and one with CR line ends), the peak memory of a load, and
# bench/paint.sh.
#
# Environment: MOXT_BENCH_BUILD (build folder, default build-bench),
# MOXT_BENCH_SIZE (file size in bytes, default 1023 MiB, never more than a
# load can hold), MOXT_BENCH_RUNS (default 5), MOXT_BENCH_IDLE_RUNS
# (default 5; 0 leaves the idle figures out), MOXT_BENCH_IDLE_SECONDS
# (default 20). rg (Debian package ripgrep) is compared when installed and
# left out with a note when not.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${MOXT_BENCH_BUILD:-$root/build-bench}
runs=${MOXT_BENCH_RUNS:-5}
idle_runs=${MOXT_BENCH_IDLE_RUNS:-5}
idle_seconds=${MOXT_BENCH_IDLE_SECONDS:-20}

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOXTII_TESTS=OFF >/dev/null
fi
ninja -C "$build" moxt_bench_tool >/dev/null
tool=$build/bench/moxt_bench_tool

work=$(mktemp -d "${TMPDIR:-/tmp}/moxt-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
file=$work/text.txt
crfile=$work/returns.txt

size=${MOXT_BENCH_SIZE:-$((1023 * 1024 * 1024))}
capacity=$("$tool" capacity)
if [ "$size" -gt "$capacity" ]; then size=$capacity; fi
"$tool" generate "$file" "$size"
"$tool" generate "$crfile" "$size" cr
pattern="Moxt Needle Planted Near The End"
have_rg=0
if command -v rg >/dev/null 2>&1; then have_rg=1; else echo "note: rg not installed (Debian package ripgrep): its figures are left out"; fi

load() { cut -d' ' -f1 /proc/loadavg; }
fail() { echo "MISMATCH: $*" >&2; exit 1; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

# Microseconds of one whole run; its output goes to $work/out.
wall() {
    local start end
    start=$(date +%s%N)
    "$@" >"$work/out" 2>&1 || { [ "$1" = grep ] || [ "$1" = rg ] || [ "$1" = env ]; } || { cat "$work/out" >&2; fail "$* failed"; }
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}
# "median [min-max]" of microsecond figures, in seconds.
spread() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f %.3f %.3f\n", m / 1e6, v[1] / 1e6, v[NR] / 1e6 }'; }

# pair NAME PEER N WAIT OURS-CMD -- PEER-CMD: N interleaved runs of each.
pair() {
    local name=$1 peer=$2 n=$3 wait=$4
    shift 4
    local ours=() theirs=() a=() b=() seen=0 arg
    for arg in "$@"; do
        if [ "$arg" = -- ]; then seen=1; elif [ $seen = 0 ]; then ours+=("$arg"); else theirs+=("$arg"); fi
    done
    local at
    at=$(load)
    for _ in $(seq "$n"); do
        [ "$wait" = 0 ] || sleep "$wait"
        a+=("$(wall "${ours[@]}")")
        [ "$wait" = 0 ] || sleep "$wait"
        b+=("$(wall "${theirs[@]}")")
    done
    read -r om omin omax <<<"$(spread "${a[@]}")"
    read -r pm pmin pmax <<<"$(spread "${b[@]}")"
    awk -v n="$name" -v p="$peer" -v om="$om" -v omin="$omin" -v omax="$omax" -v pm="$pm" -v pmin="$pmin" -v pmax="$pmax" -v l="$at" \
        'BEGIN { printf "%s: ours=%s s [%s-%s] %s=%s s [%s-%s] ratio=%.2f load=%s\n", n, om, omin, omax, p, pm, pmin, pmax, om / pm, l }'
}

cat "$file" "$crfile" >/dev/null  # into the page cache

# The results first: the same count as wc -l, the same first hit as grep.
# A run of ours that fails (a Find that finds nothing) is a mismatch too.
ours() { local out; out=$("$@" 2>&1) || fail "$* failed: $out"; printf '%s\n' "$out"; }
wc_lines=$(wc -l <"$file")
ours_lines=$(ours "$tool" load-count "$file" | field lines)
[ "$ours_lines" = "$wc_lines" ] || fail "lines: ours $ours_lines, wc -l $wc_lines"
cr_lines=$(ours "$tool" load-count "$crfile" | field lines)
[ "$cr_lines" = "$wc_lines" ] || fail "lines of the CR file: ours $cr_lines, wc -l of its LF twin $wc_lines"
grep_at=$(grep -m 1 -b -o -F "$pattern" "$file" | cut -d: -f1) || fail "grep -b -o found no $pattern"
ours_at=$(ours "$tool" find "$file" "$pattern" | field offset)
[ "$ours_at" = "$grep_at" ] || fail "hit: ours $ours_at, grep -b -o $grep_at"
grep_line=$(grep -n -m 1 -F "$pattern" "$file" | cut -d: -f1) || fail "grep -n found no $pattern"
ours_line=$(ours "$tool" find "$file" "$pattern" | field line)
[ "$ours_line" = "$grep_line" ] || fail "line of the hit: ours $ours_line, grep -n $grep_line"
grep_at=$(LC_ALL=C grep -m 1 -b -o -i -F "$pattern" "$file" | cut -d: -f1) || fail "grep -b -o -i found no $pattern"
ours_at=$(ours "$tool" find "$file" "$pattern" nocase | field offset)
[ "$ours_at" = "$grep_at" ] || fail "no-case hit: ours $ours_at, grep -b -o -i $grep_at"
echo "checked: lines=$wc_lines (LF and CR files) hit=$ours_at line=$ours_line"

echo "warm, $runs runs each, size=$size"
pair "load+count" "wc-l" "$runs" 0 "$tool" load-count "$file" -- wc -l "$file"
pair "load+count-cr" "wc-l(LF twin)" "$runs" 0 "$tool" load-count "$crfile" -- wc -l "$file"
pair "find-exact" "grep-F" "$runs" 0 "$tool" find "$file" "$pattern" -- grep -c -F "$pattern" "$file"
pair "find-nocase" "grep-iF" "$runs" 0 "$tool" find "$file" "$pattern" nocase -- env LC_ALL=C grep -c -i -F "$pattern" "$file"
if [ $have_rg = 1 ]; then
    pair "find-exact" "rg-F" "$runs" 0 "$tool" find "$file" "$pattern" -- rg -c -F "$pattern" "$file"
    pair "find-nocase" "rg-iF" "$runs" 0 "$tool" find "$file" "$pattern" nocase -- rg -c -i -F "$pattern" "$file"
fi

if [ "$idle_runs" -gt 0 ]; then
    echo "after ${idle_seconds} s idle before every run, $idle_runs runs each"
    pair "load+count" "wc-l" "$idle_runs" "$idle_seconds" "$tool" load-count "$file" -- wc -l "$file"
    pair "find-exact" "grep-F" "$idle_runs" "$idle_seconds" "$tool" find "$file" "$pattern" -- grep -c -F "$pattern" "$file"
fi

# The count alone, in process, best of 5: a file without CR and one with
# CR line ends.
lf_count=$("$tool" count "$file" 5 | field seconds)
cr_count=$("$tool" count "$crfile" 5 | field seconds)
echo "count-kernel: lf=$lf_count s cr=$cr_count s (in process, best of 5, load=$(load))"

# Peak memory of a load: the file itself and at most 32 MiB more.
peak=$("$tool" load-count "$file" | field peak_rss)
limit=$((size + 32 * 1024 * 1024))
verdict=within; if [ "$peak" -gt "$limit" ]; then verdict=OVER; fi
awk -v r="$peak" -v s="$size" -v l="$limit" -v v="$verdict" \
    'BEGIN { printf "load-peak: rss=%.1f MiB file=%.1f MiB limit=%.1f MiB %s\n", r / 1048576, s / 1048576, l / 1048576, v }'

# The paint figures, from the same Release build.
if [ -f "$here/paint.sh" ]; then
    ninja -C "$build" paint_bench >/dev/null 2>&1 || true
    sh "$here/paint.sh" "$build" || echo "paint.sh failed" >&2
fi
