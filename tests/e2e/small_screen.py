#!/usr/bin/python3
"""The real game on a screen too small for its outer size 989 x 833: the
whole window is on the screen, uniformly scaled down, the anchors applied,
and every button takes the mouse.

    small_screen.py GAME WMCLOSE WIDTHxHEIGHT [SCALE]

under openbox on an Xvfb screen of that size; SCALE is put into
QT_SCALE_FACTOR, as a player with a high-resolution setting has it.
Exits 77 (skipped) when a tool is not installed.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import BUTTONS, DESIGN, OUTER, Game, check_anchors, fail  # noqa: E402


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    game_path, wmclose, screen = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    os.environ["MONDLANDUNG_WMCLOSE"] = wmclose
    width, height = (int(v) for v in screen.split("x"))
    display = xsession.window_manager("openbox", width, height)
    env = dict(display.env)
    if len(sys.argv) == 5:
        env["QT_SCALE_FACTOR"] = sys.argv[4]
    game = None
    try:
        game = Game(display, game_path, env)
        time.sleep(1.0)
        x, y, cw, ch = game.client()
        left, right, top, bottom = game.frame() or (0, 0, 0, 0)
        ow, oh = cw + left + right, ch + top + bottom
        cut = x - left < 0 or y - top < 0 or x + cw + right > width or y + ch + bottom > height
        if cut:
            fail("the window (%dx%d at %d,%d with its frame) is not wholly on the %s screen"
                 % (ow, oh, x - left, y - top, screen))
        scale = ow / OUTER[0]
        if abs(oh / OUTER[1] - scale) > 0.02:
            fail("not scaled uniformly: outer %dx%d" % (ow, oh))
        requested = float(env.get("QT_SCALE_FACTOR", "1"))
        if scale > requested + 0.01:
            fail("outer %dx%d on a %s screen is larger than scale %g gives" % (ow, oh, screen, requested))
        shot = game.shot()
        check_anchors(shot, "on a %s screen" % screen, scale)
        # The bottom-left bar graph lies inside the client area: the
        # bottom of the layout is not cut off.
        logical_height = ch / scale
        if logical_height < DESIGN[1] - 20:
            fail("client area %dx%d is %.0f design pixels high" % (cw, ch, logical_height))
        dx = cw / scale - DESIGN[0]
        for name, (bl, bt, bw, bh) in BUTTONS.items():
            cx, cy = int((bl + dx + bw / 2) * scale), int((bt + bh / 2) * scale)
            before = game.shot()
            game.x("xdotool", "mousemove", "--window", game.window, cx, cy, "sleep", "0.2", "mousedown", 1,
                   "sleep", "0.3")
            pressed = game.shot()
            # Away before letting go: pressed, not clicked.
            game.x("xdotool", "mousemove", "--window", game.window, 5, int(ch * 0.6), "sleep", "0.1", "mouseup", 1)
            box = (int((bl + dx + 4) * scale), int((bt + 4) * scale), int((bl + dx + bw - 4) * scale),
                   int((bt + bh - 4) * scale))
            if pressed.differing(before, *box) < 50:
                fail("%s button at %d,%d does not take the mouse on a %s screen" % (name, cx, cy, screen))
        game.close()
        game = None
        print("small screen %s passed: scale %.3f, outer %dx%d" % (screen, scale, ow, oh))
    finally:
        if game:
            game.kill()
        display.close()


if __name__ == "__main__":
    main()
