#!/bin/sh
# Runs atspi_flight.py against the real game under Xvfb, in a session bus
# of its own with the accessibility bus started, as a desktop would.
#   atspi_test.sh GAME
# Exit 77 (skipped) when the accessibility tools are missing.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher

if [ -z "${MONDLANDUNG_INNER:-}" ]; then
    for tool in xvfb-run dbus-run-session xdotool; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
    done
    [ -x "$launcher" ] || { echo "SKIP: at-spi2-core missing"; exit 77; }
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi missing"; exit 77; }
    export MONDLANDUNG_INNER=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" dbus-run-session -- "$0" "$@"
fi

game=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
"$launcher" --launch-immediately >"$work/bus.log" 2>&1 &
bus=$!
trap 'kill $bus 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
/usr/bin/python3 "$here/atspi_flight.py" "$game"
