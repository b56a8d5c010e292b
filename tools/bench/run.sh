#!/bin/sh
# Measures the game beside its baselines, all in one run on this machine,
# and prints the table (docs/performance.md explains it):
#
#   tools/bench/run.sh BUILD_DIR [SECONDS]
#
# Everything runs in a private Xvfb. First this script watches the CPU time
# of the real program, idle for SECONDS (default 60) and for SECONDS of a
# flight started by clicking, next to the minimal program idle and
# ticking; then mondlandung-bench measures start-up, memory, per-tick cost
# and pacing (over SECONDS) in process and prints the whole table. Takes
# about 3.5 × SECONDS. Needs xvfb-run and xdotool (scripts/deps.sh test).
set -eu

if [ "${1:-}" != "--inside" ]; then
    build=$(cd "${1:?usage: tools/bench/run.sh BUILD_DIR [SECONDS]}" && pwd)
    seconds=${2:-60}
    for tool in xvfb-run xdotool; do
        command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing (scripts/deps.sh test)" >&2; exit 1; }
    done
    # Measures what the source says now, never an older build.
    cmake --build "$build" --target mondlandung mondlandung-bench >/dev/null
    # Wide enough for the game's and the naive window side by side.
    exec xvfb-run -a -s "-screen 0 2048x1024x24 -nolisten tcp" "$0" --inside "$build" "$seconds"
fi

build=$2
seconds=$3
game=$build/src/mondlandung
bench=$build/tools/bench/mondlandung-bench
minimal=$build/tools/bench/mondlandung-bench-minimal
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work"
pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# CPU time of a process in nanoseconds, all its threads together, also
# those that ended meanwhile (Qt's worker threads end after 30 s idle).
hz=$(getconf CLK_TCK)
cpu_ns() {
    sed 's/.*) //' /proc/"$1"/stat | awk -v hz="$hz" '{ printf "%.0f\n", ($12 + $13) * 1e9 / hz }'
}
share() { # nanoseconds over the seconds, in per cent of one core
    awk -v ns="$1" -v s="$seconds" 'BEGIN { printf "%.4f\n", ns / (s * 1e9) * 100 }'
}
window_of() { # waits for the visible window with this exact title
    xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1
}

echo "== CPU use of the real program over $seconds s idle, then $seconds s in flight"
cd "$work"
"$game" & game_pid=$!
pids="$pids $game_pid"
"$minimal" stay 1000 & idle_pid=$!
pids="$pids $idle_pid"
game_window=$(window_of Mondlandung)
window_of Minimal >/dev/null
sleep 3
g0=$(cpu_ns "$game_pid"); m0=$(cpu_ns "$idle_pid")
sleep "$seconds"
g1=$(cpu_ns "$game_pid"); m1=$(cpu_ns "$idle_pid")
kill "$idle_pid"

# Start, then the engine on, so that a Moon flight lasts well over a minute.
# Without a window manager the window has no frame: the right column sits
# 16 pixels right of its place in the 973-wide layout.
"$minimal" stay tick 1000 & tick_pid=$!
pids="$pids $tick_pid"
window_of Minimal >/dev/null
xdotool mousemove --window "$game_window" 819 209 click 1
xdotool mousemove --window "$game_window" 819 430 click 1
xdotool mousemove --window "$game_window" 600 780
sleep 1
f0=$(cpu_ns "$game_pid"); t0=$(cpu_ns "$tick_pid")
sleep "$seconds"
f1=$(cpu_ns "$game_pid"); t1=$(cpu_ns "$tick_pid")
kill -0 "$game_pid" || { echo "run.sh: the game ended during the flight" >&2; exit 1; }
hwm=$(awk '/^VmHWM:/ { print $2 }' /proc/"$game_pid"/status)

{
    echo "seconds=$seconds"
    echo "game_idle_pct=$(share $((g1 - g0)))"
    echo "minimal_idle_pct=$(share $((m1 - m0)))"
    echo "game_flight_pct=$(share $((f1 - f0)))"
    echo "minimal_tick_pct=$(share $((t1 - t0)))"
    echo "game_hwm_kib=$hwm"
} > "$work/cpu"

kill "$game_pid" "$tick_pid"

echo "== in-process figures (start-up, memory, per tick, pacing over $seconds s)"
"$bench" --pacing-seconds="$seconds" --cpu-file="$work/cpu"
