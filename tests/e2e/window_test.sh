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

# Seconds any wait may take: it follows the game, and only catches a hang.
patience=60
# Runs CHECK... until it succeeds; fails with WHAT after $patience seconds.
wait_until() { # WHAT CHECK...
    what=$1
    shift
    deadline=$(( $(date +%s) + patience ))
    until "$@"; do
        [ "$(date +%s)" -le "$deadline" ] || fail "$what"
        sleep 0.1
    done
}

# Pixels that differ between two crops of two screenshots.
differ() { # a b WxH+X+Y
    convert "$1" -crop "$3" +repage a.png
    convert "$2" -crop "$3" +repage b.png
    compare -metric AE a.png b.png null: 2>&1 | cut -d' ' -f1
}

"$game" 2>game.err &
pid=$!

found() { win=$(xdotool search --onlyvisible --name '^Mondlandung$' 2>/dev/null | head -1) && [ -n "$win" ]; }
wait_until "no window called Mondlandung" found
[ "$(xdotool getwindowname "$win")" = "Mondlandung" ] || fail "caption"
geometry() { xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p'; }
# Without a window manager there is no frame: the whole 989 x 833 is client.
sized() { [ "$(geometry)" = "989x833" ]; }
wait_until "the window does not come to 989x833" sized
# Painted: the grey ground along the bottom shows its many shades (an
# unpainted window is one flat colour) and no pure black or white.
ground_shades=50
painted() { # SHOT
    import -window "$win" "$1"
    convert "$1" -crop 989x24+0+809 +repage ground.png
    [ "$(convert ground.png -format %k info:)" -gt "$ground_shades" ] &&
        ! convert ground.png -format %c histogram:info:- | grep -q -i -E '#000000|#FFFFFF'
}
wait_until "the window is not painted" painted start.png

# The right-hand column follows the right edge: Start and Reset sit 16 px
# right of their design places.
xdotool mousemove --window "$win" 835 209 click 1
# The flight goes on: the readouts change and the lander leaves the place
# it starts at (whenever the screenshot is taken, until the end of the
# flight, which it does not come back to).
flown() {
    import -window "$win" flight.png
    [ "$(differ start.png flight.png 320x130+25+35)" -gt 300 ] && [ "$(differ start.png flight.png 191x101+380+100)" -gt 1000 ]
}
wait_until "readouts did not change or the lander did not leave its start" flown

xdotool mousemove --window "$win" 835 271 click 1
back() {
    import -window "$win" reset.png
    [ "$(differ start.png reset.png 191x101+380+100)" -lt 20 ]
}
wait_until "lander not back at its start" back
changed=$(differ flight.png reset.png 320x130+25+35)
[ "$changed" -gt 300 ] || fail "Reset did not rewrite the readouts"

"$wmclose" "$win"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after closing"
[ ! -s game.err ] || fail "the game wrote to stderr: $(cat game.err)"
echo "window test passed"
