#!/bin/sh
# Starts the real game under Xvfb from a clean working directory, clicks
# Start and Reset like a player and checks what the window shows.
#   window_test.sh MONDLANDUNG WMCLOSE
set -eu
game=$1
wmclose=$2

if [ -z "${MONDLANDUNG_INNER:-}" ]; then
    export MONDLANDUNG_INNER=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Pixels that differ between two crops of two screenshots.
differ() { # a b WxH+X+Y
    convert "$1" -crop "$3" +repage a.png
    convert "$2" -crop "$3" +repage b.png
    compare -metric AE a.png b.png null: 2>&1 | cut -d' ' -f1
}

"$game" 2>game.err &
pid=$!

win=""
for _ in $(seq 1 100); do
    win=$(xdotool search --onlyvisible --name '^Mondlandung$' 2>/dev/null | head -1) || true
    [ -n "$win" ] && break
    sleep 0.1
done
[ -n "$win" ] || fail "no window called Mondlandung"
[ "$(xdotool getwindowname "$win")" = "Mondlandung" ] || fail "caption"
sleep 1
geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
# Without a window manager there is no frame: the whole 989 x 833 is client.
[ "$geometry" = "989x833" ] || fail "window size $geometry"
import -window "$win" start.png

# The right-hand column follows the right edge: Start and Reset sit 16 px
# right of their design places.
xdotool mousemove --window "$win" 835 209 click 1
sleep 3
import -window "$win" flight.png
readouts=$(differ start.png flight.png 320x130+25+35)
[ "$readouts" -gt 300 ] || fail "readouts did not change ($readouts pixels)"
below=$(differ start.png flight.png 150x10+400+195)
[ "$below" -gt 100 ] || fail "lander did not move down ($below pixels)"

xdotool mousemove --window "$win" 835 271 click 1
sleep 1
import -window "$win" reset.png
back=$(differ start.png reset.png 191x101+380+100)
[ "$back" -lt 20 ] || fail "lander not back at its start ($back pixels differ)"
changed=$(differ flight.png reset.png 320x130+25+35)
[ "$changed" -gt 300 ] || fail "Reset did not rewrite the readouts"

"$wmclose" "$win"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after closing"
[ ! -s game.err ] || fail "the game wrote to stderr: $(cat game.err)"
echo "window test passed"
