#!/bin/sh
# A resize storm as a desktop sends it: `xdotool windowsize` to a new size
# (larger or smaller, never the same twice in a row) in a loop for
# STORM_SECONDS (5) during a paced Moon flight under openbox, and the same
# storm over the ticking minimal program, both at once, each on an X
# server and openbox of its own. Prints the game's CPU during the storm (%
# of a core) and the steps lost, beside the minimal program's ticks lost
# under the same storm and the game's own bare timer:
#
#   tools/bench/wm_storm.sh BUILD_DIR [REPEATS] [ROWS_FILE]
#
# With ROWS_FILE (run.sh passes its table) the figures go into that table,
# otherwise into a table of their own. The targets are printed beside the
# figures, never enforced. Needs Xvfb, openbox and xdotool
# (scripts/deps.sh test).
set -eu

build=$(cd "${1:?usage: tools/bench/wm_storm.sh BUILD_DIR [REPEATS] [ROWS_FILE]}" && pwd)
repeats=${2:-3}
rows_file=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
flight=$build/tools/bench/mondlandung-bench-flight
minimal=$build/tools/bench/mondlandung-bench-minimal
for tool in Xvfb openbox xdotool xprop; do
    command -v "$tool" >/dev/null || { echo "wm_storm.sh: $tool is missing (scripts/deps.sh test)" >&2; exit 1; }
done
# Measures what the source says now, where BUILD_DIR is a build folder.
if [ -f "$build/CMakeCache.txt" ]; then
    cmake --build "$build" --target mondlandung-bench-flight mondlandung-bench-minimal >/dev/null
fi
for program in "$flight" "$minimal"; do
    [ -x "$program" ] || { echo "wm_storm.sh: $program is missing (build the tests)" >&2; exit 1; }
done

# The storm, and the paced flight around it: settled before, and on well
# after it, so that each program is still running when its CPU is read.
storm_seconds=5
pace_seconds=$((storm_seconds + 8))
# The targets.
cpu_target=25
lost_margin=1

work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work"
servers="" children=""
cleanup() {
    for pid in $children $servers; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
. "$here/common.sh"
rows=${rows_file:-$work/rows}
[ -n "$rows_file" ] || : > "$rows"

# An X server with openbox on it; sets xpid, xdisplay and wmpid.
start_openbox() {
    start_x
    DISPLAY=$xdisplay openbox --sm-disable >/dev/null 2>&1 &
    wmpid=$!
    children="$children $wmpid"
    n=0
    until DISPLAY=$xdisplay xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        sleep 0.1; n=$((n + 1))
        [ "$n" -lt 300 ] || { echo "wm_storm.sh: openbox did not start" >&2; exit 1; }
    done
}

# DISPLAY WINDOW OUT: sends new sizes to WINDOW for storm_seconds and
# writes how many to OUT.
storm() {
    end=$(( $(now_ns) + storm_seconds * 1000000000 ))
    i=0
    while [ "$(now_ns)" -lt "$end" ]; do
        DISPLAY=$1 xdotool windowsize "$2" $((800 + i * 37 % 600)) $((650 + i * 53 % 450)) 2>/dev/null || true
        i=$((i + 1))
    done
    echo "$i" > "$3"
}

# The share of a core between two CPU readings over the wall time between
# them; "n/a" when a reading is missing (the process had ended).
share() { # CPU0 CPU1 T0 T1
    if [ -n "$1" ] && [ -n "$2" ]; then calc "($2 - $1) / ($4 - $3) * 100" 1; else echo n/a; fi
}

echo "== a resize storm of $storm_seconds s under openbox (xdotool windowsize, new sizes), game beside the minimal program, $repeats times"
g_cpu="" m_cpu="" g_off="" g_per="" m_per="" g_lost="" m_lost="" b_lost="" g_sizes=""
due=$((pace_seconds * 10))
for i in $(seq "$repeats"); do
    start_openbox; xg=$xpid dg=$xdisplay wg=$wmpid
    start_openbox; xm=$xpid dm=$xdisplay wm=$wmpid
    out_g=$work/wmstorm.$i out_m=$work/wmstorm.min.$i
    DISPLAY=$dg "$flight" pace "$pace_seconds" > "$out_g" & pg=$!
    DISPLAY=$dm "$minimal" pace "$pace_seconds" > "$out_m" & pm=$!
    children="$children $pg $pm"
    wait_for "$out_g" started; wait_for "$out_m" started
    win_g=$(DISPLAY=$dg xdotool search --sync --onlyvisible --pid "$pg" | head -n 1)
    win_m=$(DISPLAY=$dm xdotool search --sync --onlyvisible --pid "$pm" | head -n 1)
    sleep 1
    t0=$(now_ns) g0=$(cpu_ns "$pg") m0=$(cpu_ns "$pm") gm0=$(main_thread_cpu_ns "$pg")
    storm "$dg" "$win_g" "$work/sizes.g.$i" & sg=$!
    storm "$dm" "$win_m" "$work/sizes.m.$i" & sm=$!
    wait "$sg" "$sm"
    t1=$(now_ns) g1=$(cpu_ns "$pg") m1=$(cpu_ns "$pm") gm1=$(main_thread_cpu_ns "$pg")
    wait "$pg" "$pm" || true
    stop_x "$xg"; stop_x "$xm"
    wait "$wg" "$wm" 2>/dev/null || true
    gc=$(share "$g0" "$g1" "$t0" "$t1") mc=$(share "$m0" "$m1" "$t0" "$t1")
    gmc=$(share "$gm0" "$gm1" "$t0" "$t1")
    sizes_g=$(cat "$work/sizes.g.$i") sizes_m=$(cat "$work/sizes.m.$i")
    gl=$((due - $(value "$out_g" game_steps))) bl=$((due - $(value "$out_g" bare_steps)))
    ml=$((due - $(value "$out_m" ticks)))
    if [ "$gc" != n/a ] && [ "$mc" != n/a ] && [ "$gmc" != n/a ]; then
        g_cpu="$g_cpu $gc" m_cpu="$m_cpu $mc" g_off="$g_off $(calc "$gc - $gmc" 1)"
        # CPU per size sent, in ms: comparable between runs that sent more or fewer.
        g_per="$g_per $(calc "($g1 - $g0) / 1e6 / $sizes_g" 2)" m_per="$m_per $(calc "($m1 - $m0) / 1e6 / $sizes_m" 2)"
    fi
    g_lost="$g_lost $gl" m_lost="$m_lost $ml" b_lost="$b_lost $bl"
    g_sizes="$g_sizes $sizes_g"
    echo "   run $i: game $gc % of a core during the storm ($gmc % on its GUI thread), minimal $mc %;" \
         "steps lost: game $gl (its bare timer $bl), minimal $ml ticks; sizes sent: game $sizes_g, minimal $sizes_m;" \
         "largest step interval: game $(value "$out_g" game_largest_ms) ms, minimal $(value "$out_m" largest_ms) ms"
done
if [ -n "$g_cpu" ]; then
    set -- $(spread $m_cpu); mc_med=$2
    set -- $(spread $g_cpu)
    row "CPU in a ${storm_seconds} s storm under openbox, % of a core" "$2" "$mc_med" "game $(three "$@")" \
        "< $cpu_target %" "$(met "$3 < $cpu_target")"
    set -- $(spread $g_off)
    row "  of it off the GUI thread (decoding)" "$2" "" "$(three "$@")" "–" "–"
    set -- $(spread $m_per); mp_med=$2
    set -- $(spread $g_per)
    row "  CPU per size sent, ms" "$2" "$mp_med" "game $(three "$@")" "–" "–"
else
    row "CPU in a ${storm_seconds} s storm under openbox, % of a core" "n/a" "" "" "< $cpu_target %" "–"
fi
set -- $(spread $m_lost); ml_med=$2 ml_max=$3
set -- $(spread $g_lost)
row "  steps lost in that flight ($due due)" "$2" "$ml_med" "game $(three "$@"), floor $(three $(spread $m_lost))" \
    "≤ floor + $lost_margin" "$(met "$3 <= $ml_max + $lost_margin")"
set -- $(spread $b_lost)
row "  lost by the game's own bare timer" "$2" "" "$(three "$@")" "–" "–"
set -- $(spread $g_sizes)
row "  sizes sent per storm" "$2" "" "$(three "$@")" "–" "–"

if [ -z "$rows_file" ]; then
    echo
    print_table "$rows"
    echo
    echo "floor: mondlandung-bench-minimal under the same storm; repeats: $repeats; load: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) at the end"
fi
