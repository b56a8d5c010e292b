#!/usr/bin/python3
"""The real game when the desktop's free area changes under it: a panel
that takes the lower half of the screen leaves too little room, and the
window shrinks, uniformly scaled, to fit; the panel gone, it is back at
its outer size 989 x 833 with the anchors applied.

    work_area.py GAME WMCLOSE

under openbox on a 1600 x 1200 Xvfb screen; the panel is an xlogo window
that reserves the screen's bottom as a strut. Exits 77 (skipped) when a
tool is not installed.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import OUTER, PATIENCE, Game, fail, painted_with_anchors  # noqa: E402

SCREEN = (1600, 1200)
PANEL = 600   # pixels the panel reserves at the bottom


def follow(game, when, fits):
    """Waits until the game's window (a new one when it changes between
    scaled and unscaled) satisfies FITS(x, y, outer width, outer height)."""
    deadline = time.time() + PATIENCE
    seen = None
    while time.time() < deadline:
        found = game.x("xdotool", "search", "--onlyvisible", "--pid", game.proc.pid,
                       "--name", "^Mondlandung$", check=False).split()
        if found:
            game.window = found[0]
            x, y, width, height = game.client()
            left, right, top, bottom = game.frame() or (0, 0, 0, 0)
            seen = (x - left, y - top, width + left + right, height + top + bottom)
            if fits(*seen):
                time.sleep(0.4)  # and stays so
                return
        time.sleep(0.1)
    fail("%s: the window is %s (x, y, outer width, height)" % (when, seen))


def read_log(display, name):
    with open(os.path.join(display.work, name), "rb") as f:
        return f.read()[-300:]


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    game_path, wmclose = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.environ["MONDLANDUNG_WMCLOSE"] = wmclose
    xsession.need("xlogo", "xprop")
    xsession.need_window_manager("openbox")
    with xsession.Display(*SCREEN) as display:
        # The panel first, on the bare display, where it is mapped at once;
        # the window manager then takes it over like any window it finds.
        logo = display.start(["xlogo", "-geometry", "100x100+0+0"], log="xlogo.log")
        panel = xsession.wait_for(
            lambda: display.x("xdotool", "search", "--onlyvisible", "--class", "xlogo", check=False).split(),
            lambda: "the panel (xlogo) shows no window (status %s, its output %r)"
            % (logo.poll(), read_log(display, "xlogo.log")))[0]
        xsession.start_window_manager(display, "openbox")
        game = Game(display, game_path)
        follow(game, "at start", lambda x, y, w, h: (w, h) == OUTER)

        display.x("xprop", "-id", panel, "-f", "_NET_WM_STRUT", "32c", "-set", "_NET_WM_STRUT",
                  "0, 0, 0, %d" % PANEL)
        free = SCREEN[1] - PANEL
        follow(game, "with a panel over the bottom %d pixels" % PANEL,
               lambda x, y, w, h: y >= 0 and y + h <= free and h < OUTER[1]
               and abs(w / OUTER[0] - h / OUTER[1]) < 0.02)
        painted_with_anchors(game, "scaled for the panel", game.outer()[0] / OUTER[0])

        display.x("xprop", "-id", panel, "-remove", "_NET_WM_STRUT")
        follow(game, "with the panel gone", lambda x, y, w, h: (w, h) == OUTER)
        painted_with_anchors(game, "back at the outer size")
        game.close()
        print("work area passed: scaled to fit a panel, back at %dx%d without it" % OUTER)


if __name__ == "__main__":
    main()
