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
from xsession import BUTTONS, DESIGN, OUTER, PATIENCE, Game, fail, painted_with_anchors  # noqa: E402

# Stored places of the gauge (kept at the top left) and of the bar graph
# (kept at the bottom left), and what their faces show at rest.
GAUGE = (673, 544, 265, 209)
BAR = (25, 725, 265, 28)
BAR_FACE = (128, 128, 128)


def share(shot, box, test):
    x0, y0, x1, y1 = box
    pixels = [shot.pixel(x, y) for y in range(y0, y1) for x in range(x0, x1)]
    return sum(map(test, pixels)) / max(1, len(pixels))


def scaled_box(place, scale, dy=0.0, inset=6):
    left, top, width, height = place
    return (int((left + inset) * scale), int((top + dy + inset) * scale),
            int((left + width - inset) * scale), int((top + dy + height - inset) * scale))


def check_instruments(shot, scale, dy, screen):
    """The gauge's dark face with its red scale and the bar graph's grey
    face lie where the layout puts them, wholly inside the shot."""
    gauge = scaled_box(GAUGE, scale)
    bar = scaled_box(BAR, scale, dy)
    for name, (x0, y0, x1, y1) in (("gauge", gauge), ("bar graph", bar)):
        if x1 > shot.width or y1 > shot.height:
            fail("the %s (%d,%d-%d,%d) is cut off the %dx%d client area on a %s screen"
                 % (name, x0, y0, x1, y1, shot.width, shot.height, screen))
    dark = share(shot, gauge, lambda p: max(p) <= 10)
    red = share(shot, gauge, lambda p: p[0] >= 150 and p[1] <= 90 and p[2] <= 90)
    if dark < 0.8 or red < 0.002:
        fail("no gauge at %s on a %s screen (%.0f%% dark, %.1f%% red)" % (gauge, screen, dark * 100, red * 100))
    face = share(shot, bar, lambda p: all(abs(c - f) <= 2 for c, f in zip(p, BAR_FACE)))
    if face < 0.8:
        fail("no bar graph at %s on a %s screen (%.0f%% of its face)" % (bar, screen, face * 100))


def hovered(game, away, box):
    """A screenshot that shows the button in BOX lit up by the pointer, or
    None: it differs from the one taken with the pointer AWAY."""
    shot = game.shot()
    return shot if shot.differing(away, *box) > 0 else None


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    game_path, wmclose, screen = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    os.environ["MONDLANDUNG_WMCLOSE"] = wmclose
    width, height = (int(v) for v in screen.split("x"))
    with xsession.window_manager("openbox", width, height) as display:
        env = dict(display.env)
        if len(sys.argv) == 5:
            env["QT_SCALE_FACTOR"] = sys.argv[4]
        game = Game(display, game_path, env)
        seen = []

        def placed():
            """The window's client area and frame once they are wholly on the
            screen, None before."""
            left, right, top, bottom = game.published_frame("on a %s screen" % screen)
            x, y, cw, ch = game.client()
            seen[:] = [cw + left + right, ch + top + bottom, x - left, y - top]
            cut = x - left < 0 or y - top < 0 or x + cw + right > width or y + ch + bottom > height
            return None if cut else (x, y, cw, ch, left, right, top, bottom)
        x, y, cw, ch, left, right, top, bottom = xsession.wait_for(
            placed, lambda: "the window (%dx%d at %d,%d with its frame) is not wholly on the %s screen"
            % (*seen, screen))
        ow, oh = cw + left + right, ch + top + bottom
        scale = ow / OUTER[0]
        if abs(oh / OUTER[1] - scale) > 0.02:
            fail("not scaled uniformly: outer %dx%d" % (ow, oh))
        requested = float(env.get("QT_SCALE_FACTOR", "1"))
        if scale > requested + 0.01:
            fail("outer %dx%d on a %s screen is larger than scale %g gives" % (ow, oh, screen, requested))
        shot = painted_with_anchors(game, "on a %s screen" % screen, scale)
        # The bottom-left bar graph lies inside the client area: the
        # bottom of the layout is not cut off.
        logical_height = ch / scale
        if logical_height < DESIGN[1] - 20:
            fail("client area %dx%d is %.0f design pixels high" % (cw, ch, logical_height))
        dx = cw / scale - DESIGN[0]
        dy = ch / scale - DESIGN[1]
        check_instruments(shot, scale, dy, screen)
        for name, (bl, bt, bw, bh) in BUTTONS.items():
            cx, cy = int((bl + dx + bw / 2) * scale), int((bt + bh / 2) * scale)
            box = (int((bl + dx + 4) * scale), int((bt + 4) * scale), int((bl + dx + bw - 4) * scale),
                   int((bt + bh - 4) * scale))
            # Compared with the button under the mouse: a hover alone is no
            # press. The button shows the pointer over it once the game has
            # seen it come.
            away = game.shot()
            game.x("xdotool", "mousemove", "--window", game.window, cx, cy)
            before = xsession.wait_for(lambda: hovered(game, away, box),
                                       "%s button at %d,%d does not show the pointer over it" % (name, cx, cy))
            game.x("xdotool", "mousedown", 1)
            # The press shows when the game has taken it, however long a
            # loaded machine keeps it waiting.
            deadline = time.time() + PATIENCE
            pressed = game.shot()
            while pressed.differing(before, *box) < 50 and time.time() < deadline:
                time.sleep(0.1)
                pressed = game.shot()
            # Away before letting go: pressed, not clicked.
            game.x("xdotool", "mousemove", "--window", game.window, 5, int(ch * 0.6), "sleep", "0.1", "mouseup", 1)
            if pressed.differing(before, *box) < 50:
                fail("%s button at %d,%d does not take the mouse on a %s screen" % (name, cx, cy, screen))
        game.close()
        print("small screen %s passed: scale %.3f, outer %dx%d" % (screen, scale, ow, oh))


if __name__ == "__main__":
    main()
