#!/usr/bin/python3
"""The real game under a real window manager (or weston's XWayland), as a
player sees it: started several times, its outer size (client area plus
the published frame) is 989 x 833 with the anchors applied; after a resize
request and after a border drag it comes back; it carries the game's
icon; a storm of enlargements during a flight leaves no area unpainted,
every frame painted at the window's size is whole, and the flight goes on;
maximised and minimised it is left to the desktop and comes back whole;
closing ends it with status 0. Every wait follows the window and its
pixels, bounded only against a hang: how fast the game answers is the
benchmark's to measure (tools/bench).

    wm_window.py GAME WMCLOSE WMSTATE openbox|xfwm4|xfwm4_compositor|picom|icewm|metacity|fluxbox|mutter|weston

picom is openbox with the picom compositor beside it. Where a compositor
runs, the screenshots are what the screen shows (xsession.Shot).

Exits 77 (skipped) when the window manager or a tool is not installed.
MONDLANDUNG_WM_STARTS sets the number of starts (default 5);
MONDLANDUNG_WM_SHOTS=DIR keeps the screenshots.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import (DESIGN, OUTER, PATIENCE, Game, fail, painted_with_anchors, readouts_changed,  # noqa: E402
                      wait_for)

ENLARGEMENTS = [(1100, 900), (1250, 950), (1400, 1000), (1150, 980), (1300, 1050), (1200, 920)]
# Main-thread wakeups an idle window may have in IDLE_SECONDS (a late
# event from the desktop); a running 100 ms timer would have ten a second.
IDLE_SECONDS = 2.0
IDLE_WAKEUPS = 5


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
        left, right, top, bottom = game.published_frame("start %d" % run)
        # Right from the first frame the player sees.
        first = (game.first_client[2] + left + right, game.first_client[3] + top + bottom)
        if first != OUTER:
            fail("start %d: the window is first shown at %dx%d" % (run, *first))
        game.settle("start %d" % run)
    shot = painted_with_anchors(game, "start %d" % run)
    keep(shot, "%s-start-%d" % (wm, run))


ICON = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "icons", "fenster.ico")


def check_icon(game):
    """The window carries the game's icon for the desktop's title bar and
    task list: _NET_WM_ICON holds the picture of fenster.ico, pixel for
    pixel (ARGB, colours compared where it is not transparent)."""
    out = game.x("xprop", "-id", game.window, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON")
    if "=" not in out:
        fail("the window carries no _NET_WM_ICON: %r" % out.strip())
    values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
    rgba = subprocess.run(["convert", ICON, "-depth", "8", "rgba:-"], capture_output=True, timeout=60,
                          check=True).stdout
    width = height = int(round((len(rgba) // 4) ** 0.5))
    icons, pos = [], 0
    while pos + 2 <= len(values):
        w, h = values[pos], values[pos + 1]
        icons.append((w, h, values[pos + 2:pos + 2 + w * h]))
        pos += 2 + w * h
    same = [pixels for w, h, pixels in icons if (w, h) == (width, height)]
    if not same:
        fail("_NET_WM_ICON has no %dx%d icon, only %s" % (width, height, [(w, h) for w, h, _ in icons]))
    wrong = 0
    for i, argb in enumerate(same[0]):
        r, g, b, a = rgba[4 * i:4 * i + 4]
        seen_a, seen = argb >> 24, ((argb >> 16) & 255, (argb >> 8) & 255, argb & 255)
        wrong += (seen_a > 0) != (a > 0) or (a > 0 and seen != (r, g, b))
    if wrong:
        fail("_NET_WM_ICON differs from fenster.ico in %d of %d pixels" % (wrong, width * height))


def check_weston_frame(game, when):
    """weston's XWayland publishes no frame extents; its decoration is a
    title bar and thin borders inside an invisible shadow. The client
    area must come out near the design size, never shrunk by the shadow."""
    def near_design(size):
        return abs(size[0] - DESIGN[0]) <= 8 and abs(size[1] - DESIGN[1]) <= 8

    # The hold may pass through other sizes on its way there: what counts
    # is the size the window comes to rest at.
    deadline = time.time() + PATIENCE
    last = None
    while time.time() < deadline:
        size = tuple(game.client()[2:])
        if size == last and near_design(size):
            break
        last = size
        time.sleep(0.5)
    width, height = last
    if not near_design(last):
        fail("%s: client area %dx%d, the design size is %dx%d" % (when, width, height, *DESIGN))
    return width, height


def check_idle(game):
    """A window at its size is left alone: no timer wakes the game. Counted
    as the main thread's wakeups, which a busy machine does not add to."""
    def wakeups():
        with open("/proc/%d/status" % game.proc.pid) as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches:"):
                    return int(line.split()[1])
        fail("no voluntary_ctxt_switches in /proc/%d/status" % game.proc.pid)
    before, client = wakeups(), game.client()
    time.sleep(IDLE_SECONDS)
    woken = wakeups() - before
    if woken > IDLE_WAKEUPS:
        fail("the idle window woke %d times in %.1f s (client area %s, then %s)"
             % (woken, IDLE_SECONDS, client, game.client()))


def settle(game, wm, when):
    if wm == "weston":
        check_weston_frame(game, when)
    else:
        game.settle(when)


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
    wait_for(lambda: game.client()[2] > DESIGN[0] + 100, "the window is not maximised")
    time.sleep(0.5)  # not pulled back meanwhile
    width, height = game.client()[2:]
    if width <= DESIGN[0] + 100:
        fail("maximised, the window is only %dx%d" % (width, height))
    painted_whole(game, "maximised")
    game.x(wmstate, game.window, "restore")
    settle(game, wm, "restored after maximising")
    painted_whole(game, "restored after maximising")
    game.x("xdotool", "windowminimize", game.window)
    wait_for(lambda: "Iconic" in game.x("xprop", "-id", game.window, "WM_STATE"), "the window is not minimised")
    game.x("xdotool", "windowactivate", game.window)
    settle(game, wm, "restored after minimising")
    painted_with_anchors(game, "restored after minimising")


# Rows through the faces of Start and Reset above their captions, where
# a painted frame shows one light run per button and dark sky around it.
FACE_ROWS = (xsession.BUTTONS["Start"][1] + 10, xsession.BUTTONS["Reset"][1] + 10)
FACE_RUN = 200  # light pixels in a row: a button's face, never the sky or the craft
EDGE_BAND = 8  # pixels along the bottom edge, and beside a button


def stale(shot):
    """What is wrong with a frame the game has painted at the size of SHOT
    (its buttons where the anchors put them for that width): an edge band
    left unpainted or a button column shown twice. None when it is whole."""
    # The ground fills the bottom band, never black or white. (The right
    # band may show the black sky, and on fluxbox the message of its
    # wallpaper setter lies over it.)
    bottom = shot.unpainted(0, shot.height - EDGE_BAND, shot.width, shot.height)
    if bottom > 0.02:
        return "%.0f %% of the bottom band unpainted" % (100 * bottom)
    for y in FACE_ROWS:
        runs, length = 0, 0
        for x in range(shot.width):
            length = length + 1 if max(shot.pixel(x, y)) >= xsession.BUTTON_ABOVE else 0
            runs += length == FACE_RUN
        if runs != 1:
            return "%d button faces in row %d" % (runs, y)
    return None


def painted_whole(game, when, shot=None):
    """A screenshot painted at the window's size, checked whole."""
    shot = shot or painted_with_anchors(game, when)
    problem = stale(shot)
    if problem:
        keep(shot, "stale")
        fail("%s (%dx%d): %s" % (when, shot.width, shot.height, problem))
    return shot


def painted_for_its_size(shot):
    """Whether the game has painted SHOT at its size: Start and Reset show
    their faces where the anchors put them for its width, with the dark
    sky on either side (a light desktop showing through an unpainted
    window has no sky)."""
    dx = shot.width - DESIGN[0]
    for name, y in zip(("Start", "Reset"), FACE_ROWS):
        left, _, width, _ = xsession.BUTTONS[name]
        x0, x1 = left + dx, left + dx + width
        if x0 < EDGE_BAND or x1 + EDGE_BAND > shot.width or any(
                max(shot.pixel(x, y)) >= xsession.SKY_BELOW for x in (x0 - EDGE_BAND, x1 + EDGE_BAND)):
            return False
        if any(max(shot.pixel(x, y)) < xsession.BUTTON_ABOVE for x in range(x0 + EDGE_BAND, x1 - EDGE_BAND)):
            return False
    return True


def check_storm(game, wm):
    """Enlargements during a flight: each is painted over the window's
    whole bottom band, the window comes back to its size with the anchors
    applied, and the flight goes on: its simulated time advances during the
    storm and after it."""
    dx = game.client()[2] - DESIGN[0]
    before = game.shot()
    game.click(703 + dx + 116, 181 + 28)  # Start
    # With the engine on, the flight lasts about three minutes rather than
    # 47 s: long beyond the storm even on a slow machine.
    game.click(703 + dx + 116, 402 + 28)  # Triebwerk an
    game.x("xdotool", "mousemove", "--window", game.window, 620, 300)
    # Room for the enlargements on the screen, where they can be seen.
    game.x("xdotool", "windowmove", game.window, 0, 0)
    flying = readouts_changed(game, before, "after Start")
    shots = 0
    # weston places X windows where it likes and ignores the move: there
    # the enlargements are kept to the room left on the screen, since a
    # screenshot of the window is cut at the screen's edge.
    x, y, *held = game.client()
    root = game.x("xwininfo", "-root").split("geometry")[1].split()[0].split("+")[0]
    room = [int(extent) - position for extent, position in zip(root.split("x"), (x, y))]

    def bottom_band_unpainted(shot):
        # The grey ground fills the bottom of the window, whatever its size.
        return shot.unpainted(0, shot.height - 24, shot.width, shot.height)

    sizes = {tuple(held)}
    watch, watcher = xsession.start_watching(game.display, game.window, game.env, "storm-watch.log")

    for i, (width, height) in enumerate(ENLARGEMENTS):
        width, height = min(width, room[0]), min(height, room[1])
        sizes.add((width, height))
        game.x("xdotool", "windowsize", game.window, width, height)
        shot = None
        deadline = time.time() + PATIENCE
        while True:
            try:
                shot = game.shot()
            except xsession.ShotFailed as e:
                # XWayland now and then refuses to read a window being resized.
                print("note: storm %d: no screenshot of %dx%d: %s" % (i, width, height, e))
            # Every frame the game has painted at its size is whole, as
            # soon as the screenshot catches it.
            if shot is not None and painted_for_its_size(shot):
                painted_whole(game, "storm %d" % i, shot)
            if (shot is not None and bottom_band_unpainted(shot) <= 0.02) or time.time() > deadline:
                break
            time.sleep(0.05)
        if shot is None:
            continue
        shots += 1
        keep(shot, "%s-storm-%d" % (wm, i))
        if bottom_band_unpainted(shot) > 0.02:
            fail("storm %d: %.0f %% of the bottom band stays unpainted (%dx%d)"
                 % (i, 100 * bottom_band_unpainted(shot), shot.width, shot.height))
    if shots < len(ENLARGEMENTS) // 2:
        fail("only %d screenshots of %d enlargements" % (shots, len(ENLARGEMENTS)))
    settle(game, wm, "after the storm")
    watcher.terminate()
    watcher.wait()
    # The window takes the sizes it is given and its own, nothing between:
    # a size of its own choosing would show as a jump and a stale frame.
    with open(watch) as f:
        seen = [tuple(int(n) for n in line.split()[2:4]) for line in f if line.startswith("configure ")]
    strays = [size for size in seen if size not in sizes]
    if strays:
        fail("in the storm the window took sizes neither given nor its own %dx%d: %s" % (*held, strays[:8]))
    after = painted_whole(game, "after the storm")
    keep(after, "%s-after-storm" % wm)
    if after.differing(flying, *xsession.READOUTS) < xsession.READOUTS_CHANGED:
        fail("the readouts are those from before the storm: the flight stood still")
    readouts_changed(game, after, "after the storm")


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
                check_icon(game)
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
