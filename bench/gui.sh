#!/usr/bin/env bash
# What a user feels, on the real program under Xvfb, timed by the X
# server's damage events (bench/damage_probe.c), never by sleeps:
#   open-first-page: ours=S s [MIN-MAX] peer=S s [MIN-MAX] ratio=R load=L
#       exec of moxtii on the 1023 MiB text file to its first page drawn,
#       each after MOXT_GUI_IDLE_SECONDS (default 20) idle, against wc -l
#       on the same warm file (whole process)
#   find-repaint: ours=S s [MIN-MAX] peer=S s [MIN-MAX] ratio=R best=R load=L
#       Enter in the Seek dialog to the repainted view, for a marker at
#       99.5 % of the file, against grep -c -F of the marker (whole process)
# Medians of MOXT_GUI_RUNS (default 5) runs each, interleaved with the
# peer's; "best" is the ratio of the best runs. Needs Xvfb and xdotool.
# Environment: MOXT_BENCH_BUILD (default build-bench), MOXT_BENCH_SIZE,
# MOXT_GUI_PROGRAM (the program to time, default the build's moxtii).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${MOXT_BENCH_BUILD:-$root/build-bench}
runs=${MOXT_GUI_RUNS:-5}
idle_seconds=${MOXT_GUI_IDLE_SECONDS:-20}
quiet_ms=300

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOXTII_TESTS=OFF >/dev/null
fi
ninja -C "$build" moxtii moxt_bench_tool moxt_damage_probe >/dev/null
program=${MOXT_GUI_PROGRAM:-$build/moxtii}
tool=$build/bench/moxt_bench_tool
probe=$build/bench/moxt_damage_probe

work=$(mktemp -d "${TMPDIR:-/tmp}/moxt-gui.XXXXXX")
server=""
viewer=""
stop_viewer() {
    if [ -n "$viewer" ]; then
        kill "$viewer" 2>/dev/null || true
        for _ in $(seq 60); do kill -0 "$viewer" 2>/dev/null || break; sleep 0.05; done
        kill -KILL "$viewer" 2>/dev/null || true
        while kill -0 "$viewer" 2>/dev/null; do sleep 0.05; done
        viewer=""
    fi
}
cleanup() {
    stop_viewer
    if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# A private X server on the first free display number.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
server=$!
export DISPLAY=":$display"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { cat "$work/xvfb.log" >&2; echo "gui.sh: Xvfb did not start" >&2; exit 1; }
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME"

size=${MOXT_BENCH_SIZE:-$((1023 * 1024 * 1024))}
capacity=$("$tool" capacity)
if [ "$size" -gt "$capacity" ]; then size=$capacity; fi
file=$work/text.txt
"$tool" generate "$file" "$size"
marker="Moxt Marker At Ninety-Nine Point Five"
printf '%s' "$marker" | dd of="$file" bs=1 seek=$((size / 1000 * 995)) conv=notrunc status=none
cat "$file" >/dev/null

load() { cut -d' ' -f1 /proc/loadavg; }
field() { sed -n "s/.*$1=\([0-9]*\).*/\1/p"; }
wall() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}
spread() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f %.3f %.3f\n", m / 1e6, v[1] / 1e6, v[NR] / 1e6 }'; }
report() {
    local name=$1 at=$2
    read -r om omin omax <<<"$3"
    read -r pm pmin pmax <<<"$4"
    awk -v n="$name" -v om="$om" -v omin="$omin" -v omax="$omax" -v pm="$pm" -v pmin="$pmin" -v pmax="$pmax" -v l="$at" \
        'BEGIN { printf "%s: ours=%s s [%s-%s] peer=%s s [%s-%s] ratio=%.2f best=%.2f load=%s\n", n, om, omin, omax, pm, pmin, pmax, om / pm, omin / pmin, l }'
}
# Starts the viewer on the file; sets viewer and prints the microseconds
# from exec to its first page.
open_viewer() {
    local out
    out=$("$probe" open "$quiet_ms" "MOXTII - " "$program" "$file") || { echo "gui.sh: the program drew no page" >&2; exit 1; }
    viewer=$(echo "$out" | field pid)
    echo "$out" | field us
}

echo "size=$size runs=$runs idle=${idle_seconds}s"
ours=() peer=()
at=$(load)
for _ in $(seq "$runs"); do
    sleep "$idle_seconds"
    open_viewer >"$work/us"
    ours+=("$(cat "$work/us")")
    stop_viewer
    sleep "$idle_seconds"
    peer+=("$(wall wc -l "$file")")
done
report "open-first-page" "$at" "$(spread "${ours[@]}")" "$(spread "${peer[@]}")"

ours=() peer=()
at=$(load)
for _ in $(seq "$runs"); do
    open_viewer >/dev/null
    [ -n "$viewer" ] || exit 1
    xdotool key alt+s
    xdotool search --sync --name '^Seek$' >/dev/null
    xdotool type --delay 5 -- "$marker"
    # The typed text has been drawn before Enter is pressed.
    "$probe" settle "$quiet_ms" "" - >/dev/null
    ours+=("$("$probe" key "$quiet_ms" "MOXTII - " Return | field us)")
    stop_viewer
    peer+=("$(wall grep -c -F "$marker" "$file")")
done
report "find-repaint" "$at" "$(spread "${ours[@]}")" "$(spread "${peer[@]}")"
