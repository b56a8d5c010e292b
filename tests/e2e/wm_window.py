#!/usr/bin/python3
"""The real game under a real window manager (or weston's XWayland), as a
player sees it: started several times, its outer size (client area plus
the published frame) is 989 x 833 with the anchors applied; after a resize
request and after a border drag it comes back within a short bound; a
storm of enlargements during a flight leaves no unpainted area and costs
no steps; maximised and minimised it is left to the desktop and comes
back whole; closing ends it with status 0.

    wm_window.py GAME WMCLOSE WMSTATE openbox|xfwm4|icewm|metacity|fluxbox|mutter|weston

Exits 77 (skipped) when the window manager or a tool is not installed.
MONDLANDUNG_WM_STARTS sets the number of starts (default 5);
MONDLANDUNG_WM_SHOTS=DIR keeps the screenshots.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import DESIGN, OUTER, Game, fail, painted_with_anchors  # noqa: E402

BOUND = 3.0     # seconds the window may take to come back to its size, decoding included
# Window managers that publish their frame only once the window is mapped,
# though they claim to answer a request for it in advance: the first frame
# cannot know it, and the size must follow within FOLLOW seconds.
FRAME_AFTER_MAP = {"fluxbox"}
FOLLOW = 0.5
ENLARGEMENTS = [(1100, 900), (1250, 950), (1400, 1000), (1150, 980), (1300, 1050), (1200, 920)]
# A desktop may show an enlargement before the game has answered it: weston
# does, until it grants the game its size back, which under load takes it
# longer than 400 ms. An area still unpainted after the bound a resize
# request has is a stall.
UNPAINTED_BOUND = BOUND
# Pictures larger than the design size are still decoded on the GUI thread
# for now; until that moves off it, a lost step here is expected.
STALLS_EXPECTED = False


def keep(shot, name):
    folder = os.environ.get("MONDLANDUNG_WM_SHOTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        shot.save(os.path.join(folder, name + ".ppm"))


def check_start(game, wm, run):
    """The outer size from the first moment, and the anchors applied."""
    if wm == "weston":
        check_weston_frame(game, "start %d" % run)
    else:
        if game.frame() is None:
            fail("start %d: %s publishes no frame extents" % (run, wm))
        if wm in FRAME_AFTER_MAP:
            game.settle("start %d" % run, bound=FOLLOW)
        else:
            # Right from the first frame the player sees.
            first = game.outer()
            if first != OUTER:
                fail("start %d: the window is first shown at %dx%d" % (run, *first))
            game.settle("start %d" % run)
    shot = painted_with_anchors(game, "start %d" % run)
    keep(shot, "%s-start-%d" % (wm, run))


def check_weston_frame(game, when):
    """weston's XWayland publishes no frame extents; its decoration is a
    title bar and thin borders inside an invisible shadow. The client
    area must come out near the design size, never shrunk by the shadow."""
    deadline = time.time() + BOUND
    while time.time() < deadline:
        _, _, width, height = game.client()
        if abs(width - DESIGN[0]) <= 8 and abs(height - DESIGN[1]) <= 8:
            break
        time.sleep(0.02)
    time.sleep(0.4)
    _, _, width, height = game.client()
    if abs(width - DESIGN[0]) > 8 or abs(height - DESIGN[1]) > 8:
        fail("%s: client area %dx%d, the design size is %dx%d" % (when, width, height, *DESIGN))
    return width, height


def check_idle(game):
    """A window at its size is left alone: no timer wakes the game."""
    def cpu():
        with open("/proc/%d/stat" % game.proc.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    before = cpu()
    time.sleep(1.5)
    used = cpu() - before
    if used > 0.05:
        fail("the idle window used %.0f ms of CPU in 1.5 s" % (1000 * used))


def settle(game, wm, when):
    if wm == "weston":
        check_weston_frame(game, when)
    else:
        game.settle(when, bound=BOUND)


def check_resize_request(game, wm):
    game.x("xdotool", "windowsize", game.window, 700, 500)
    settle(game, wm, "after a resize request")


def check_drag(game, wm):
    """Drags the bottom-right corner of the frame outwards by the pointer."""
    x, y, width, height = game.client()
    left, right, top, bottom = game.frame()
    # metacity takes the drag in an invisible border outside its frame.
    dx, dy = (3, 3) if wm == "metacity" else (-1, -2)
    corner = (x + width + right + dx, y + height + bottom + dy)
    game.x("xdotool", "mousemove", *corner, "sleep", "0.1", "mousedown", 1)
    for i in range(1, 9):
        game.x("xdotool", "mousemove", corner[0] + 20 * i, corner[1] + 15 * i, "sleep", "0.05")
    # The window manager follows the pointer: the drag is seen.
    dragged = game.client()[2:]
    game.x("xdotool", "mouseup", 1)
    if dragged == (width, height):
        print("note: %s did not follow the drag (client stayed %dx%d)" % (wm, width, height))
    settle(game, wm, "after a border drag")
    if game.client()[:2] != (x, y):
        fail("the drag moved the window from %s to %s" % ((x, y), game.client()[:2]))


def check_states(game, wm, wmstate):
    """Maximised and minimised are the desktop's business: the size is
    not pulled back meanwhile, and restored, the window is whole again."""
    game.x(wmstate, game.window, "maximize")
    deadline = time.time() + 5
    while game.client()[2] <= DESIGN[0] + 100 and time.time() < deadline:
        time.sleep(0.05)
    time.sleep(0.5)
    width, height = game.client()[2:]
    if width <= DESIGN[0] + 100:
        fail("maximised, the window is only %dx%d" % (width, height))
    painted_with_anchors(game, "maximised")
    game.x(wmstate, game.window, "restore")
    settle(game, wm, "restored after maximising")
    painted_with_anchors(game, "restored after maximising")
    game.x("xdotool", "windowminimize", game.window)
    deadline = time.time() + 5
    while "Iconic" not in game.x("xprop", "-id", game.window, "WM_STATE") and time.time() < deadline:
        time.sleep(0.05)
    game.x("xdotool", "windowactivate", game.window)
    settle(game, wm, "restored after minimising")
    painted_with_anchors(game, "restored after minimising")


def dome_top(shot):
    """The lander's top row: the first row, from the top, where the right
    half of the craft shows light pixels on the dark sky."""
    for y in range(80, 720):
        light = sum(sum(shot.pixel(x, y)) > 360 for x in range(470, 560, 2))
        if light >= 3:
            return y
    return None


def distance(t):
    """Distance covered without engine on the Moon after T seconds."""
    return 1000.0 * t + 0.81 * t * t


def check_storm(game, wm):
    """Enlargements during a flight: each shows no unpainted area, and the
    flight keeps pace with the wall clock."""
    game.click(703 + game.client()[2] - DESIGN[0] + 116, 181 + 28)  # Start
    started = time.time()
    game.x("xdotool", "mousemove", "--window", game.window, 620, 300)
    # Room for the enlargements on the screen, where they can be seen.
    game.x("xdotool", "windowmove", game.window, 0, 0)
    time.sleep(1.0)
    before = game.shot()
    top0 = dome_top(before)
    stalls = []
    shots = 0
    def bottom_band_unpainted(shot):
        # The grey ground fills the bottom of the window, whatever its size.
        return shot.unpainted(0, shot.height - 24, shot.width, shot.height)

    for i, (width, height) in enumerate(ENLARGEMENTS):
        game.x("xdotool", "windowsize", game.window, width, height)
        resized = time.time()
        time.sleep(0.08)
        shot = None
        while True:
            try:
                shot = game.shot()
            except xsession.ShotFailed as e:
                # XWayland now and then refuses to read a window being resized.
                print("note: storm %d: no screenshot of %dx%d: %s" % (i, width, height, e))
            if (shot is not None and bottom_band_unpainted(shot) <= 0.02) \
                    or time.time() - resized > UNPAINTED_BOUND:
                break
            time.sleep(0.05)
        if shot is None:
            continue
        shots += 1
        keep(shot, "%s-storm-%d" % (wm, i))
        if bottom_band_unpainted(shot) > 0.02:
            stalls.append("storm %d: %.0f %% of the bottom band is unpainted after %.0f ms (%dx%d)"
                          % (i, 100 * bottom_band_unpainted(shot), 1000 * UNPAINTED_BOUND,
                             shot.width, shot.height))
    if shots < len(ENLARGEMENTS) // 2:
        fail("only %d screenshots of %d enlargements" % (shots, len(ENLARGEMENTS)))
    settle(game, wm, "after the storm")
    after = painted_with_anchors(game, "after the storm")
    keep(after, "%s-after-storm" % wm)
    top1 = dome_top(after)
    if top0 is None or top1 is None:
        fail("no lander found in the screenshots (%s, %s)" % (top0, top1))
    # One pixel of the lander is 100 m of distance.
    t0, t1 = before.taken - started, after.taken - started
    expected = (distance(t1) - distance(t0)) / 100
    lost = expected - (top1 - top0)
    if lost > 3:
        stalls.append("the flight lost %.1f steps during the storm (%.1f s of wall time)" % (lost, t1 - t0))
    if not STALLS_EXPECTED:
        if stalls:
            fail("; ".join(stalls))
    elif stalls:
        for stall in stalls:
            print("XFAIL: " + stall)
    else:
        fail("XPASS: no stall in the storm; set STALLS_EXPECTED to False")


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    game_path, wmclose, wmstate = (os.path.abspath(a) for a in sys.argv[1:4])
    wm = sys.argv[4]
    os.environ["MONDLANDUNG_WMCLOSE"] = wmclose
    starts = int(os.environ.get("MONDLANDUNG_WM_STARTS", "5"))
    if wm == "weston":
        display, env = xsession.weston()
    else:
        display, env = xsession.window_manager(wm), None
    with display:
        for run in range(1, starts + 1):
            game = Game(display, game_path, env)
            check_start(game, wm, run)
            if run == 1:
                check_idle(game)
                check_resize_request(game, wm)
                if wm != "weston":
                    check_drag(game, wm)
                    check_states(game, wm, wmstate)
                check_storm(game, wm)
            game.close()
        print("%s: %d starts passed" % (wm, starts))


if __name__ == "__main__":
    main()
