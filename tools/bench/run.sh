#!/bin/sh
# Measures the game beside its floor, the ticking minimal program (one
# window of the design size, one label rewritten every 100 ms), all in one
# run on this machine, and prints the table that docs/performance.md
# explains:
#
#   tools/bench/run.sh BUILD_DIR [SECONDS] [REPEATS]
#
# SECONDS (default 60) is the length of each paced flight, REPEATS
# (default 3) how often each comparison is repeated; the repeats alternate
# between the two programs, and every figure is given as min / median /
# max over them. Each program gets an Xvfb of its own, so that the X
# server's share of each can be told apart. A resize storm (the window
# enlarged from outside every 400 ms, as by a border drag) runs over both
# programs at once for at most 20 s per repeat; and a storm of new sizes
# under openbox, on weston and on its XWayland (tools/bench/wm_storm.sh),
# 13 s and twice 20 s per repeat. Takes about (REPEATS + 1) × SECONDS +
# REPEATS × 100 s + 3 minutes. Needs Xvfb, valgrind, openbox and xdotool,
# for weston also weston, Xwayland and qt6-wayland (scripts/deps.sh test).
set -eu

build=$(cd "${1:?usage: tools/bench/run.sh BUILD_DIR [SECONDS] [REPEATS]}" && pwd)
seconds=${2:-60}
repeats=${3:-3}
bench=$build/tools/bench
game=$bench/mondlandung-bench-game
flight=$bench/mondlandung-bench-flight
minimal=$bench/mondlandung-bench-minimal
for tool in Xvfb valgrind; do
    command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing (scripts/deps.sh test)" >&2; exit 1; }
done
# Measures what the source says now, never an older build.
cmake --build "$build" --target mondlandung-bench-game mondlandung-bench-flight mondlandung-bench-minimal >/dev/null
for program in "$game" "$flight" "$minimal"; do
    [ -x "$program" ] || { echo "run.sh: $program is missing (build the tests)" >&2; exit 1; }
done
# Instructions are counted over a shorter flight: valgrind is slow to start;
# a storm's figures settle within that time as well.
cg_seconds=$(( seconds < 20 ? seconds : 20 ))
storm_seconds=$cg_seconds

work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work"
servers=""
cleanup() {
    for pid in $servers; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

. "$(dirname "$0")/common.sh"

rows=$work/rows
: > "$rows"
echo "== start-up and peak memory, $repeats runs each, alternating, at scale 1 and 2"
for scale in 1 2; do
    start_x
    ratios="" gfirst="" mfirst="" gpeak="" mpeak="" gpeakdiff="" planets=""
    for i in $(seq "$repeats"); do
        out_g=$work/start.game.$scale.$i out_m=$work/start.min.$scale.$i
        DISPLAY=$xdisplay QT_SCALE_FACTOR=$scale "$game" first-paint "$(date +%s%N)" > "$out_g"
        DISPLAY=$xdisplay QT_SCALE_FACTOR=$scale "$minimal" first-paint "$(date +%s%N)" > "$out_m"
        g=$(value "$out_g" first_paint_ms) m=$(value "$out_m" first_paint_ms)
        gfirst="$gfirst $g" mfirst="$mfirst $m"
        ratios="$ratios $(calc "$g / $m" 3)"
        gp=$(calc "$(value "$out_g" rss_settled_kib) / 1024" 1)
        mp=$(calc "$(value "$out_m" rss_after_kib) / 1024" 1)
        planets="$planets $(calc "$(value "$out_g" rss_planets_kib) / 1024 - $mp" 1)"
        gpeak="$gpeak $gp" mpeak="$mpeak $mp"
        gpeakdiff="$gpeakdiff $(calc "$gp - $mp" 1)"
    done
    stop_x "$xpid"
    set -- $(spread $ratios); r_min=$1 r_med=$2 r_max=$3
    set -- $(spread $gfirst); g_med=$2
    set -- $(spread $mfirst); m_med=$2
    row "start-up to first full paint, scale $scale, ms" "$g_med" "$m_med" \
        "× $(three $r_min $r_med $r_max)" "≤ 1.3 ×" "$(met "$r_max <= 1.3")"
    set -- $(spread $gpeakdiff); d_min=$1 d_med=$2 d_max=$3
    set -- $(spread $gpeak); g_med=$2
    set -- $(spread $mpeak); m_med=$2
    limit=$(( scale == 1 ? 8 : 16 ))
    row "peak memory, scale $scale, MiB" "$g_med" "$m_med" "+ $(three $d_min $d_med $d_max)" \
        "≤ +$limit MiB" "$(met "$d_max <= $limit")"
    set -- $(spread $planets)
    row "  the same after visiting Mars, Venus, Moon" "" "" "+ $(three "$@")" "–" "–"
done

# Starts the flight (on $dg, into $out_g, pid $pg) and the minimal program
# (on $dm, into $out_m, pid $pm) in MODE for SECONDS, in run I; which one
# starts first alternates from run to run.
start_pair() {
    if [ $(($1 % 2)) -eq 1 ]; then
        DISPLAY=$dg "$flight" "$2" "$3" > "$out_g" & pg=$!
        DISPLAY=$dm "$minimal" "$2" "$3" > "$out_m" & pm=$!
    else
        DISPLAY=$dm "$minimal" "$2" "$3" > "$out_m" & pm=$!
        DISPLAY=$dg "$flight" "$2" "$3" > "$out_g" & pg=$!
    fi
}

echo "== a paced Moon flight of $seconds s beside the ticking minimal program, $repeats times"
cpu_ratios="" proc_ratios="" x_ratios="" game_step="" min_step="" steps="" intervals="" slack=""
for i in $(seq "$repeats"); do
    start_x; xg=$xpid; dg=$xdisplay
    start_x; xm=$xpid; dm=$xdisplay
    out_g=$work/flight.$i out_m=$work/tick.$i
    start_pair "$i" pace "$seconds"
    wait_for "$out_g" started; wait_for "$out_m" started
    # The X servers outlive the programs and are read here, over the
    # middle of the flight (at least a second of it); each program reports
    # its own CPU over the whole of it, which no late reading can miss.
    sleep 1
    t0=$(now_ns) x0=$(cpu_ns $xg) y0=$(cpu_ns $xm)
    sleep $((seconds > 3 ? seconds - 2 : 1))
    t1=$(now_ns) x1=$(cpu_ns $xg) y1=$(cpu_ns $xm)
    wait "$pg" "$pm"
    stop_x "$xg"; stop_x "$xm"
    # Shares of a core, in per cent.
    gp=$(calc "$(value "$out_g" cpu_ms) / $(value "$out_g" wall_ms) * 100" 4)
    mp=$(calc "$(value "$out_m" cpu_ms) / $(value "$out_m" wall_ms) * 100" 4)
    xgp=$(calc "($x1 - $x0) / ($t1 - $t0) * 100" 4) xmp=$(calc "($y1 - $y0) / ($t1 - $t0) * 100" 4)
    cpu_ratios="$cpu_ratios $(ratio "$gp + $xgp" "$mp + $xmp")"
    proc_ratios="$proc_ratios $(ratio "$gp" "$mp")"
    x_ratios="$x_ratios $(ratio "$xgp" "$xmp")"
    # A step is 100 ms: its CPU in ms is the share of a core / 10.
    game_step="$game_step $(calc "$gp / 10" 3)"
    min_step="$min_step $(calc "$mp / 10" 3)"
    echo "   run $i: game $(calc "$gp" 3) % + X $(calc "$xgp" 3) %," \
         "minimal $(calc "$mp" 3) % + X $(calc "$xmp" 3) % of a core;" \
         "still flying: $(value "$out_g" still_flying)"
    steps="$steps $(value "$out_g" game_steps)"
    intervals="$intervals $(value "$out_g" game_largest_ms)"
    slack="$slack $(calc "$(value "$out_g" game_largest_ms) - $(value "$out_g" bare_largest_ms)" 1)"
done
set -- $(spread $cpu_ratios)
row "CPU per step in flight, process + X server" "" "" "$(times_spread $cpu_ratios)" "≤ 1.25 ×" "$(met "$3 <= 1.25")"
row "  of it the process alone" "" "" "$(times_spread $proc_ratios)" "–" "–"
row "  of it the X server alone" "" "" "$(times_spread $x_ratios)" "–" "–"
set -- $(spread $game_step); gs=$2
set -- $(spread $min_step); ms=$2
set -- $(spread $game_step)
row "CPU of a cold step (100 ms pace), process, ms" "$gs" "$ms" "game $(three "$@")" "–" "–"
set -- $(spread $steps)
row "steps in $seconds s" "$2" "$((seconds * 10))" "$(three "$@")" "$((seconds * 10))" "$(met "$1 >= $((seconds * 10))")"
set -- $(spread $slack); s_max=$3
set -- $(spread $intervals)
row "largest step interval, ms" "$2" "" "bare timer $(three $(spread $slack)) ms" "≤ bare + 5 ms" "$(met "$s_max <= 5")"

echo "== a paced Moon flight of $storm_seconds s under a resize storm, beside the ticking minimal program under the same storm, $repeats times"
g_steps="" g_bare="" m_ticks="" g_lost="" m_lost="" g_int="" m_int="" g_paint="" m_paint="" g_worst="" m_worst=""
g_answered=0 m_answered=0 requests=0 m_requests=0
due=$((storm_seconds * 10))
for i in $(seq "$repeats"); do
    start_x; xg=$xpid; dg=$xdisplay
    start_x; xm=$xpid; dm=$xdisplay
    out_g=$work/storm.$i out_m=$work/storm.min.$i
    start_pair "$i" storm "$storm_seconds"
    wait "$pg" "$pm"
    stop_x "$xg"; stop_x "$xm"
    gs=$(value "$out_g" game_steps) ms=$(value "$out_m" ticks)
    g_steps="$g_steps $gs" g_bare="$g_bare $(value "$out_g" bare_steps)" m_ticks="$m_ticks $ms"
    g_lost="$g_lost $((due - gs))" m_lost="$m_lost $((due - ms))"
    g_int="$g_int $(value "$out_g" game_largest_ms)" m_int="$m_int $(value "$out_m" largest_ms)"
    g_paint="$g_paint $(value "$out_g" storm_paint_median_ms)" m_paint="$m_paint $(value "$out_m" storm_paint_median_ms)"
    g_worst="$g_worst $(value "$out_g" storm_paint_max_ms)" m_worst="$m_worst $(value "$out_m" storm_paint_max_ms)"
    g_answered=$(calc "$g_answered + $(value "$out_g" storm_answered)" 0)
    m_answered=$(calc "$m_answered + $(value "$out_m" storm_answered)" 0)
    requests=$(calc "$requests + $(value "$out_g" storm_requests)" 0)
    m_requests=$(calc "$m_requests + $(value "$out_m" storm_requests)" 0)
    echo "   run $i: game $gs steps (its bare timer $(value "$out_g" bare_steps)), minimal $ms ticks;" \
         "enlargements painted after $(value "$out_g" storm_paint_median_ms) / $(value "$out_g" storm_paint_max_ms) ms" \
         "(median / largest), minimal $(value "$out_m" storm_paint_median_ms) / $(value "$out_m" storm_paint_max_ms) ms"
done
set -- $(spread $g_steps); gs_med=$2
set -- $(spread $m_ticks); ms_med=$2
set -- $(spread $m_lost); ml_max=$3
set -- $(spread $g_lost)
row "steps in $storm_seconds s of a resize storm" "$gs_med" "$ms_med" "lost $(three "$@"), floor $(three $(spread $m_lost))" \
    "≤ floor + 1 lost" "$(met "$3 <= $ml_max + 1")"
set -- $(spread $g_bare)
row "  the game's bare timer beside it" "" "" "$(three "$@") ticks" "–" "–"
set -- $(spread $m_int); mi_med=$2
set -- $(spread $g_int)
row "  largest step interval in the storm, ms" "$2" "$mi_med" "game $(three "$@")" "–" "–"
set -- $(spread $m_paint); mp_med=$2
set -- $(spread $g_paint)
row "enlargement painted, median, ms" "$2" "$mp_med" "game $(three "$@")" "–" "–"
set -- $(spread $m_worst); mw_med=$2
set -- $(spread $g_worst)
row "  the slowest enlargement of a run, ms" "$2" "$mw_med" "game $(three "$@")" "–" "–"
row "  enlargements painted" "$g_answered / $requests" "$m_answered / $m_requests" "" "all" \
    "$(met "$g_answered == $requests")"

"$(dirname "$0")/wm_storm.sh" "$build" "$repeats" "$rows"

echo "== instructions and allocations per step (callgrind, $cg_seconds s paced)"
start_x
cg() { # NAME PROGRAM [ARGS]: runs it paced under callgrind, leaves $work/cg.NAME.*
    name=$1 program=$2
    shift 2
    DISPLAY=$xdisplay valgrind --tool=callgrind --callgrind-out-file="$work/cg.$name" \
        "$program" pace "$cg_seconds" "$@" > "$work/cg.$name.out" 2>/dev/null
}
cg game "$flight"
cg minimal "$minimal"
# The floor with as many controls changing per tick as a flight step
# changes (four readouts, the craft and its flame, the gauge, the bar
# graph), each a plain label: what Qt itself spends on that many repaints.
changing=8
cg minimal_many "$minimal" "$changing"
stop_x "$xpid"
# The dump of the counted part (the one before it holds the settling).
counted() { grep -l -E '^desc: Trigger: Client Request: (flight|ticking)$' "$work"/cg."$1".* | head -n 1; }
# Instructions of that dump, and the calls of the allocator in it.
instructions() { awk '/^summary:/ { print $2 }' "$(counted "$1")"; }
allocations() {
    awk '
        function allocator(n) {
            return n == "malloc" || n == "calloc" || n == "realloc" || n == "memalign" || n == "posix_memalign" || n == "aligned_alloc"
        }
        /^c?fn=\(/ {
            match($0, /\(([0-9]+)\)/); id = substr($0, RSTART + 1, RLENGTH - 2)
            name = $0; sub(/^c?fn=\([0-9]+\) ?/, "", name)
            if (name != "") names[id] = name
            if ($0 ~ /^cfn=/) callee = id; else caller = id
        }
        /^calls=/ {
            split($0, f, /[= ]/)
            # An allocator that stands in front of another counts once.
            if (!allocator(names[caller]) && allocator(names[callee]))
                total += f[2]
        }
        END { print total + 0 }' "$(counted "$1")"
}
g_steps=$(value "$work/cg.game.out" game_steps)
m_ticks=$(value "$work/cg.minimal.out" ticks)
n_ticks=$(value "$work/cg.minimal_many.out" ticks)
g_ir=$(calc "$(instructions game) / $g_steps" 0)
m_ir=$(calc "$(instructions minimal) / $m_ticks" 0)
n_ir=$(calc "$(instructions minimal_many) / $n_ticks" 0)
g_alloc=$(calc "$(allocations game) / $g_steps" 1)
m_alloc=$(calc "$(allocations minimal) / $m_ticks" 1)
n_alloc=$(calc "$(allocations minimal_many) / $n_ticks" 1)
step_alloc=$(value "$work/cg.game.out" step_allocations)
g_step_alloc=${step_alloc:+$(calc "$step_alloc" 1)}
row "instructions per step (callgrind), k" "$(calc "$g_ir / 1000" 0)" "$(calc "$m_ir / 1000" 0)" \
    "× $(calc "$g_ir / $m_ir" 2)" "≤ 2 ×" "$(met "$g_ir <= 2 * $m_ir")"
row "  floor rewriting $changing labels a tick, k" "" "$(calc "$n_ir / 1000" 0)" \
    "× $(calc "$g_ir / $n_ir" 2)" "–" "–"
row "allocations per step in flight" "$g_alloc" "$m_alloc" "" "≤ 10" "$(met "$g_alloc <= 10")"
row "  floor rewriting $changing labels a tick" "" "$n_alloc" "" "–" "–"
row "  of them in the step itself, before Qt paints" "$g_step_alloc" "" "" "–" "–"
echo "   $g_steps steps and $m_ticks + $n_ticks ticks counted"

echo "== pixels per step, 300 steps, at scale 1 and 2"
for scale in 1 2; do
    start_x
    out=$work/pixels.$scale
    DISPLAY=$xdisplay QT_SCALE_FACTOR=$scale "$flight" pixels 300 > "$out"
    stop_x "$xpid"
    sent=$(value "$out" sent_total) changed=$(value "$out" changed_total)
    row "pixels repainted per step, scale $scale (median / max)" \
        "$(calc "$(value "$out" sent_median)" 0) / $(calc "$(value "$out" sent_max)" 0)" \
        "$(calc "$(value "$out" changed_median)" 0) changed" "× $(calc "$sent / $changed" 2) of the changed" \
        "≤ 2 ×" "$(met "$sent <= 2 * $changed")"
    echo "   scale $scale: $(value "$out" steps) steps, rectangles per step median $(value "$out" rects_median), max $(value "$out" rects_max)"
    # What each control was asked to paint per step; those beneath others
    # count the same area again.
    echo "   scale $scale, painted per step by control:" $(awk -F= '/^painted_/ { sub(/^painted_/, "", $1); printf "%s %.0f\n", $1, $2 }' "$out" | sort -k2 -rn | awk '{ printf "%s %s, ", $1, $2 }' | sed 's/, $//')
done

echo
print_table "$rows"
echo
echo "floor: mondlandung-bench-minimal (973 × 795, one label rewritten every 100 ms); repeats: $repeats; load: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) at the end"
