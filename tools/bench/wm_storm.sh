#!/bin/sh
# A resize storm as a desktop sends it: a new size (larger or smaller,
# never the same twice in a row) in a loop for STORM_SECONDS (5) during a
# paced Moon flight, and the same storm over the ticking minimal program,
# both at once, each on a desktop of its own. The desktops in turn:
#
#   openbox   `xdotool windowsize` to the window under openbox on an Xvfb
#   wayland   the game natively on weston (qt6-wayland), resized by weston
#             itself: its resize binding (Super + right button) held on
#             the window and the pointer moved to a new place per size, so
#             that weston sends each size as a configure event
#   xwayland  the same drag on weston with the game on its XWayland
#
# weston runs on an Xvfb of its own through its X11 backend, which takes
# the pointer from xdotool. Prints, per desktop, the game's CPU during the
# storm (% of a core) and the steps lost, beside the minimal program's
# ticks lost under the same storm and the game's own bare timer:
#
#   tools/bench/wm_storm.sh BUILD_DIR [REPEATS] [ROWS_FILE]
#
# STORM_DESKTOPS (default "openbox wayland xwayland") picks the desktops.
# With ROWS_FILE (run.sh passes its table) the figures go into that table,
# otherwise into a table of their own. The targets are printed beside the
# figures, never enforced. Needs Xvfb, openbox and xdotool, and for weston
# also weston, Xwayland, xwd, ImageMagick and qt6-wayland (scripts/deps.sh
# test); a desktop whose programs are missing is left out with a note.
set -eu

build=$(cd "${1:?usage: tools/bench/wm_storm.sh BUILD_DIR [REPEATS] [ROWS_FILE]}" && pwd)
repeats=${2:-3}
rows_file=${3:-}
desktops=${STORM_DESKTOPS:-openbox wayland xwayland}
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
# after it, so that each program is still running when its CPU is read
# (on weston the window is first found and moved, which takes longer).
storm_seconds=5
pace_openbox=$((storm_seconds + 8))
pace_weston=$((storm_seconds + 15))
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

# An X server with openbox on it; sets xpid, xdisplay, wmpid and the
# programs' environment (penv).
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
    penv="DISPLAY=$xdisplay"
}

# weston's output: room for the largest size of the storm beside the
# window's place, on a plain white background where the window is found.
weston_size=2000
westons=0
# weston (X11 backend) with XWayland on an X server of its own; sets xpid
# and xdisplay (weston's input), wmpid and penv: natively on weston for
# "wayland", on its XWayland for "xwayland".
start_weston() { # wayland|xwayland
    start_x
    # A name of its own each time: an X display number comes round again,
    # and the log of an earlier weston would name its XWayland.
    westons=$((westons + 1))
    socket=wl-storm-$westons
    config=$work/weston.$socket.ini log=$work/weston.$socket.log
    printf '[core]\nxwayland=true\nidle-time=0\n[shell]\npanel-position=none\nbackground-color=0xffffffff\n' > "$config"
    DISPLAY=$xdisplay weston --backend=x11-backend.so --socket="$socket" --use-pixman \
        --width=$weston_size --height=$weston_size --config="$config" --log="$log" >/dev/null 2>&1 &
    wmpid=$!
    children="$children $wmpid"
    n=0
    until grep -q 'xserver listening on display' "$log" 2>/dev/null; do
        sleep 0.1; n=$((n + 1))
        [ "$n" -lt 300 ] || { echo "wm_storm.sh: weston started no XWayland" >&2; exit 1; }
    done
    if [ "$1" = wayland ]; then
        penv="WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland"
    else
        penv="DISPLAY=$(grep 'xserver listening on display' "$log" | tail -n 1 | awk '{ print $NF }')"
    fi
}
start_desktop() { if [ "$1" = openbox ]; then start_openbox; else start_weston "$1"; fi; }

# Where a window stands on weston's output, as WxH+X+Y, frame included:
# what differs from the white background, counted on a white border of a
# pixel (ImageMagick finds the box by the colour of the corners). The
# pointer, which weston draws itself (at first in the top-left corner), is
# parked there, and that band is left out.
cursor_band=32
weston_box() { # XDISPLAY
    DISPLAY=$1 xdotool mousemove 0 0
    sleep 0.2
    DISPLAY=$1 xwd -root -silent | convert xwd:- -crop \
        "$((weston_size - cursor_band))x$((weston_size - cursor_band))+$cursor_band+$cursor_band" +repage \
        -fuzz 2% -fill black +opaque white -bordercolor white -border 1 -format '%@' info:
}
# Sets bw, bh, bx and by from weston_box, once a window is there (weston
# shows a new window on its next frame, which under load comes late).
read_box() { # XDISPLAY
    n=0
    while :; do
        set -- $(weston_box "$1" 2>/dev/null | tr 'x+' '  ') 0 0 0 0
        [ "$1" -lt 300 ] || break
        n=$((n + 1))
        [ "$n" -lt 100 ] || { echo "wm_storm.sh: no window on weston" >&2; exit 1; }
        sleep 0.1
    done
    bw=$1 bh=$2 bx=$((cursor_band + $3 - 1)) by=$((cursor_band + $4 - 1))
}
# The window of PID on the desktop, in the form its storm takes: the X
# window under openbox; on weston "PX PY W H", the point the resize
# binding holds (in the bottom-right third of the window, so that weston
# drags its bottom-right corner) and the size there. The window is first
# moved near the top-left corner (Super + left button), where every size
# of the storm fits on the output.
target() { # DESKTOP XDISPLAY PID
    if [ "$1" = openbox ]; then
        DISPLAY=$2 xdotool search --sync --onlyvisible --pid "$3" | head -n 1
        return
    fi
    read_box "$2"
    cx=$((bx + bw / 2)) cy=$((by + bh / 2))
    DISPLAY=$2 xdotool mousemove "$cx" "$cy" keydown super mousedown 1 sleep 0.1 \
        mousemove $((cx - bx + 50)) $((cy - by + 50)) sleep 0.1 mouseup 1 keyup super
    read_box "$2"
    echo "$((bx + bw * 5 / 6)) $((by + bh * 5 / 6)) $bw $bh"
}

# The storm's I-th size.
storm_width() { echo $((800 + $1 * 37 % 600)); }
storm_height() { echo $((650 + $1 * 53 % 450)); }
# DESKTOP XDISPLAY TARGET OUT: sends new sizes to the window for
# storm_seconds and writes how many to OUT.
storm() {
    end=$(( $(now_ns) + storm_seconds * 1000000000 ))
    i=0 out=$4
    if [ "$1" = openbox ]; then
        while [ "$(now_ns)" -lt "$end" ]; do
            DISPLAY=$2 xdotool windowsize "$3" "$(storm_width $i)" "$(storm_height $i)" 2>/dev/null || true
            i=$((i + 1))
        done
    else
        set -- "$2" $3 # XDISPLAY PX PY W H: the pointer at PX PY stands for size W H
        DISPLAY=$1 xdotool mousemove "$2" "$3" keydown super mousedown 3
        while [ "$(now_ns)" -lt "$end" ]; do
            DISPLAY=$1 xdotool mousemove $(($2 + $(storm_width $i) - $4)) $(($3 + $(storm_height $i) - $5)) \
                2>/dev/null || true
            i=$((i + 1))
        done
        DISPLAY=$1 xdotool mouseup 3 keyup super
    fi
    echo "$i" > "$out"
}

# The share of a core between two CPU readings over the wall time between
# them; "n/a" when a reading is missing (the process had ended).
share() { # CPU0 CPU1 T0 T1
    if [ -n "$1" ] && [ -n "$2" ]; then calc "($2 - $1) / ($4 - $3) * 100" 1; else echo n/a; fi
}

# Whether the desktop can run here; says why not.
available() { # DESKTOP
    [ "$1" = openbox ] && return 0
    for tool in weston Xwayland xwd convert; do
        command -v "$tool" >/dev/null || { echo "   left out: $tool is missing (scripts/deps.sh test)"; return 1; }
    done
    if [ "$1" = wayland ] && ! ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1; then
        echo "   left out: Qt's Wayland plugin is missing (qt6-wayland)"
        return 1
    fi
}

storm_on() { # DESKTOP
    desktop=$1
    case $desktop in
        openbox) name="under openbox" how="xdotool windowsize" ;;
        wayland) name="on weston (Wayland)" how="weston's resize binding" ;;
        xwayland) name="on weston's XWayland" how="weston's resize binding" ;;
        *) echo "wm_storm.sh: no desktop \"$desktop\" (openbox, wayland, xwayland)" >&2; exit 1 ;;
    esac
    echo "== a resize storm of $storm_seconds s $name ($how, new sizes), game beside the minimal program, $repeats times"
    available "$desktop" || return 0
    if [ "$desktop" = openbox ]; then pace_seconds=$pace_openbox; else pace_seconds=$pace_weston; fi
    g_cpu="" m_cpu="" g_off="" g_per="" m_per="" g_lost="" m_lost="" b_lost="" g_sizes="" g_got="" m_got=""
    due=$((pace_seconds * 10))
    for i in $(seq "$repeats"); do
        # One after the other: each weston takes the first free XWayland display.
        start_desktop "$desktop"; xg=$xpid dg=$xdisplay wg=$wmpid eg=$penv
        start_desktop "$desktop"; xm=$xpid dm=$xdisplay wm=$wmpid em=$penv
        out_g=$work/wmstorm.$desktop.$i out_m=$work/wmstorm.min.$desktop.$i
        env -u DISPLAY -u WAYLAND_DISPLAY $eg "$flight" pace "$pace_seconds" > "$out_g" & pg=$!
        env -u DISPLAY -u WAYLAND_DISPLAY $em "$minimal" pace "$pace_seconds" > "$out_m" & pm=$!
        children="$children $pg $pm"
        wait_for "$out_g" started; wait_for "$out_m" started
        sleep 1
        target_g=$(target "$desktop" "$dg" "$pg")
        target_m=$(target "$desktop" "$dm" "$pm")
        t0=$(now_ns) g0=$(cpu_ns "$pg") m0=$(cpu_ns "$pm") gm0=$(main_thread_cpu_ns "$pg")
        storm "$desktop" "$dg" "$target_g" "$work/sizes.g.$i" & sg=$!
        storm "$desktop" "$dm" "$target_m" "$work/sizes.m.$i" & sm=$!
        wait "$sg" "$sm"
        t1=$(now_ns) g1=$(cpu_ns "$pg") m1=$(cpu_ns "$pm") gm1=$(main_thread_cpu_ns "$pg")
        wait "$pg" "$pm" || true
        kill "$wg" "$wm" 2>/dev/null || true
        wait "$wg" "$wm" 2>/dev/null || true
        stop_x "$xg"; stop_x "$xm"
        gc=$(share "$g0" "$g1" "$t0" "$t1") mc=$(share "$m0" "$m1" "$t0" "$t1")
        gmc=$(share "$gm0" "$gm1" "$t0" "$t1")
        sizes_g=$(cat "$work/sizes.g.$i") sizes_m=$(cat "$work/sizes.m.$i")
        got_g=$(calc "0$(value "$out_g" resizes)" 0) got_m=$(calc "0$(value "$out_m" resizes)" 0)
        gl=$((due - $(value "$out_g" game_steps))) bl=$((due - $(value "$out_g" bare_steps)))
        ml=$((due - $(value "$out_m" ticks)))
        # A storm that never reached a window (weston's binding missed it)
        # measured nothing.
        if [ "$got_g" -eq 0 ] || [ "$got_m" -eq 0 ]; then
            echo "   run $i: the storm did not reach a window (sizes received: game $got_g, minimal $got_m), left out"
            continue
        fi
        if [ "$gc" != n/a ] && [ "$mc" != n/a ] && [ "$gmc" != n/a ]; then
            g_cpu="$g_cpu $gc" m_cpu="$m_cpu $mc" g_off="$g_off $(calc "$gc - $gmc" 1)"
            # CPU per size sent, in ms: comparable between runs that sent more or fewer.
            g_per="$g_per $(calc "($g1 - $g0) / 1e6 / $sizes_g" 2)" m_per="$m_per $(calc "($m1 - $m0) / 1e6 / $sizes_m" 2)"
        fi
        g_lost="$g_lost $gl" m_lost="$m_lost $ml" b_lost="$b_lost $bl"
        g_sizes="$g_sizes $sizes_g" g_got="$g_got $got_g" m_got="$m_got $got_m"
        echo "   run $i: game $gc % of a core during the storm ($gmc % on its GUI thread), minimal $mc %;" \
             "steps lost: game $gl (its bare timer $bl), minimal $ml ticks; sizes sent: game $sizes_g, minimal $sizes_m," \
             "received: game $got_g, minimal $got_m;" \
             "largest step interval: game $(value "$out_g" game_largest_ms) ms, minimal $(value "$out_m" largest_ms) ms"
    done
    if [ -n "$g_cpu" ]; then
        set -- $(spread $m_cpu); mc_med=$2
        set -- $(spread $g_cpu)
        row "CPU in a ${storm_seconds} s storm $name, % of a core" "$2" "$mc_med" "game $(three "$@")" \
            "< $cpu_target %" "$(met "$3 < $cpu_target")"
        set -- $(spread $g_off)
        row "  of it off the GUI thread (decoding)" "$2" "" "$(three "$@")" "–" "–"
        set -- $(spread $m_per); mp_med=$2
        set -- $(spread $g_per)
        row "  CPU per size sent, ms" "$2" "$mp_med" "game $(three "$@")" "–" "–"
    else
        row "CPU in a ${storm_seconds} s storm $name, % of a core" "n/a" "" "" "< $cpu_target %" "–"
    fi
    [ -n "$g_lost" ] || return 0
    set -- $(spread $m_lost); ml_max=$3
    set -- $(spread $g_lost)
    row "  steps lost in that flight ($due due)" "$2" "$(spread $m_lost | cut -d' ' -f2)" \
        "game $(three "$@"), floor $(three $(spread $m_lost))" "≤ floor + $lost_margin" "$(met "$3 <= $ml_max + $lost_margin")"
    set -- $(spread $b_lost)
    row "  lost by the game's own bare timer" "$2" "" "$(three "$@")" "–" "–"
    set -- $(spread $g_sizes)
    row "  sizes sent per storm" "$2" "" "$(three "$@")" "–" "–"
    set -- $(spread $m_got); mg_med=$2
    set -- $(spread $g_got)
    row "  sizes the window was given in its flight" "$2" "$mg_med" "game $(three "$@")" "–" "–"
}

for desktop in $desktops; do storm_on "$desktop"; done

if [ -z "$rows_file" ]; then
    echo
    print_table "$rows"
    echo
    echo "floor: mondlandung-bench-minimal under the same storm on a desktop of its own; repeats: $repeats; load: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) at the end"
fi
