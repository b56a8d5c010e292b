#!/usr/bin/python3
"""The real game on desktops that treat its window roughly: a second
monitor smaller than the first, a second X screen, a window manager that
dies by SIGKILL, a window destroyed from outside, a window manager that
is dragged by an edge. Each case checks places, sizes and pixels, with
bounds that only catch a hang.

    desktop_cases.py GAME WMCLOSE CASE [WM]

CASE is one of
    monitor_move    two monitors 1920x1080 | 1366x768; the window moved onto
                    the small one fits it, scaled, and comes back unscaled
    second_screen   the game on DISPLAY=:N.1 takes that screen's root
    wm_killed       the window manager dies by SIGKILL: its frame counts no more
    destroyed       the window destroyed from outside ends the game with one
                    German line on stderr and a non-zero status
    first_frame     the window is mapped at the size it keeps: with no window
                    manager at its outer size, with one on a 1366x768 screen
                    already scaled
    edge_drag       the left and top edges dragged: the window stays where the
                    desktop puts it, at its outer size
    weston_frame    on weston's XWayland the frame weston draws has the outer size
    compositor_lost natively on Wayland, the compositor killed: the game ends
                    with one German line on stderr and a non-zero status
    frozen_enlarge  the window enlarged while the game is stopped (SIGSTOP):
                    the area it gained shows the form's colour, never what
                    lay beneath; going on, the game paints the same picture
                    as before
WM is a window manager (openbox, mutter, ...), a desktop with a compositor
(picom: openbox with picom, xfwm4_compositor) or "none" (the default).
Exits 77 (skipped) when a tool or the window manager is not installed.
"""

import glob
import os
import signal
import subprocess
import sys
import time
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import OUTER, PATIENCE, Game, fail, painted_with_anchors, start_watching, wait_for  # noqa: E402

# Only a hang exceeds it, also in the sanitizer build on a loaded machine.
BOUND = PATIENCE
LARGE = (1920, 1080)
SMALL = (1366, 768)
# Dark pixels of the sky in the window at its design size, at the least.
DESIGN_SKY = 100000


def wait_until(what, test, bound=BOUND):
    """Polls TEST until it gives a true value, or fails with WHAT: a text,
    or a function giving it, so that it tells the state at the end."""
    return wait_for(test, what, bound=bound, pause=0.1)


def windows_named(display, pid=None):
    """Every top-level window of the game, shown or not."""
    out = display.x("xdotool", "search", *(("--pid", str(pid)) if pid else ()), "--name", "^Mondlandung$",
                    check=False)
    return out.split()


def described(game):
    """Every window of the game as xwininfo tells it: for a failure message."""
    lines = []
    for window in windows_named(game.display, game.proc.pid):
        info = game.x("xwininfo", "-id", window, check=False)
        wanted = ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height", "Map State")
        lines.append("%s: %s" % (window, ", ".join(line.strip() for line in info.splitlines()
                                                   if line.strip().startswith(wanted))))
    return "; ".join(lines) or "no window"


def outer_geometry(game):
    """(x, y, width, height) of the window with its frame, after finding the
    game's visible window anew: scaled and unscaled are different windows."""
    found = game.x("xdotool", "search", "--onlyvisible", "--pid", game.proc.pid, "--name", "^Mondlandung$",
                   check=False).split()
    if len(found) != 1:
        return None
    game.window = found[0]
    # The window may be gone again by now: scaled and unscaled take turns.
    seen = game.client(check=False)
    if not seen:
        return None
    x, y, width, height = seen
    left, right, top, bottom = game.frame() or (0, 0, 0, 0)
    return x - left, y - top, width + left + right, height + top + bottom


def start(wm, *size, screens=1):
    if wm != "none":
        xsession.need_window_manager(wm)
    display = xsession.Display(*size, screens=screens)
    process = xsession.start_window_manager(display, wm) if wm != "none" else None
    return display, process


def case_monitor_move(game_path, wm):
    """Moved onto the smaller monitor, the window fits it, scaled, with no
    new windows appearing meanwhile; moved back it is unscaled again."""
    xsession.need("xrandr")
    display, _ = start(wm, LARGE[0] + SMALL[0], LARGE[1])
    with display:
        display.x("xrandr", "--setmonitor", "L", "%d/340x%d/270+0+0" % LARGE, "screen")
        display.x("xrandr", "--setmonitor", "R", "%d/210x%d/160+%d+0" % (SMALL[0], SMALL[1], LARGE[0]), "none")
        game = Game(display, game_path)
        wait_until(lambda: "at start the window is not at its outer size: %s" % (outer_geometry(game),),
                   lambda: (outer_geometry(game) or (0, 0, 0, 0))[2:] == OUTER)

        # Every place and size the window had on its way, for a failure
        # message: whether it ever reached the small monitor.
        way = []

        def on_small():
            seen = outer_geometry(game)
            if not way or way[-1] != seen:
                way.append(seen)
            if not seen:
                return False
            x, y, width, height = seen
            return (LARGE[0] <= x and x + width <= LARGE[0] + SMALL[0] and 0 <= y and y + height <= SMALL[1]
                    and abs(width / OUTER[0] - height / OUTER[1]) < 0.02)

        game.x("xdotool", "windowmove", game.window, LARGE[0] + 80, 0)
        wait_until(lambda: "moved onto the small monitor, the window is %s (%s); on its way %s"
                   % (outer_geometry(game), described(game), way[-12:]), on_small)
        # It stays there: no window comes and goes any more.
        before = len(windows_named(display, game.proc.pid))
        time.sleep(1.5)
        after = len(windows_named(display, game.proc.pid))
        if after > before or after > 3 or not on_small():
            fail("on the small monitor the game went from %d to %d windows, now at %s"
                 % (before, after, outer_geometry(game)))
        painted_with_anchors(game, "on the small monitor", outer_geometry(game)[2] / OUTER[0])

        game.x("xdotool", "windowmove", game.window, 100, 60)
        wait_until(lambda: "moved back onto the large monitor, the window is %s (%s)"
                   % (outer_geometry(game), described(game)),
                   lambda: (outer_geometry(game) or (LARGE[0], 0, 0, 0))[2:] == OUTER
                   and (outer_geometry(game) or (LARGE[0], 0, 0, 0))[0] < LARGE[0] - OUTER[0] + 1)
        painted_with_anchors(game, "back on the large monitor")
        game.close()
    print("monitor_move (%s) passed" % wm)


def case_second_screen(game_path, wm):
    """On the second X screen the window has its outer size there."""
    display, _ = start(wm, 1280, 1024, screens=2)
    with display:
        display.env["DISPLAY"] = display.name + ".1"
        game = Game(display, game_path)
        game.settle("on the second screen", bound=BOUND)
        painted_with_anchors(game, "on the second screen")
        game.close()
    print("second_screen passed")


def case_wm_killed(game_path, wm):
    """After the window manager dies by SIGKILL no frame is drawn any more:
    the client area takes the whole outer size, whatever extents it left."""
    if wm == "none":
        wm = "openbox"
    display, process = start(wm, 1600, 1200)
    with display:
        game = Game(display, game_path)
        game.settle("under %s" % wm, bound=BOUND)
        process.send_signal(signal.SIGKILL)
        process.wait()
        game.x("xdotool", "windowsize", game.window, 700, 500)
        game.settle("after %s was killed" % wm, bound=BOUND, size=OUTER)
        painted_with_anchors(game, "after %s was killed" % wm)
        game.close()
    print("wm_killed (%s) passed" % wm)


def case_destroyed(game_path, wm):
    """Destroyed from outside, the window takes the game with it: a non-zero
    status and one German line on stderr."""
    display, _ = start(wm, 1600, 1200)
    with display:
        game = Game(display, game_path)
        game.settle("at start", bound=BOUND) if wm != "none" else game.settle("at start", bound=BOUND, size=OUTER)
        game.x("xdotool", "windowclose", game.window)
        try:
            status = game.proc.wait(timeout=BOUND)
        except subprocess.TimeoutExpired:
            fail("the game runs on without its window")
        with open(game.err, encoding="utf-8") as f:
            lines = f.read().splitlines()
        if status == 0 or status < 0:
            fail("the game ended with status %d" % status)
        if len(lines) != 1 or not lines[0].startswith("mondlandung: ") or "fenster" not in lines[0].lower():
            fail("stderr is not one German line about the window: %r" % lines)
    print("destroyed (%s) passed: status %d, %r" % (wm, status, lines[0]))


def watched_sizes(watch, window):
    """The size WINDOW had when the watcher saw it mapped, and every size it
    had after, as the watcher's log tells."""
    size, seen = None, []
    with open(watch) as f:
        for line in f:
            words = line.split()
            if len(words) < 2 or words[0] == "watching" or int(words[1], 0) != window:
                continue
            if words[0] in ("create", "configure"):
                size = (int(words[2]), int(words[3]))
                if seen:
                    seen.append(size)
            elif words[0] == "map" and not seen:
                seen.append(size)
    return seen


def case_first_frame(game_path, wm):
    """The window is mapped at the size it keeps: without a window manager
    at the outer size; under one on a screen too small for it, with its
    frame, already scaled to fit the screen."""
    small = wm != "none"
    display, _ = start(wm, *(SMALL if small else (1600, 1200)))
    with display:
        watch, watcher = start_watching(display)
        game = Game(display, game_path)
        if small:
            wait_until(lambda: "the window does not fit the %dx%d screen: %s" % (*SMALL, outer_geometry(game)),
                       lambda: (outer_geometry(game) or (0, 0, 9999, 9999))[3] <= SMALL[1])
            time.sleep(1.0)
            tree = game.x("xwininfo", "-id", game.window, "-tree")
            window = int(tree.split("Parent window id:")[1].split()[0], 0)  # the frame
            final = tuple(int(game.x("xwininfo", "-id", window).split(key + ":")[1].split()[0])
                          for key in ("Width", "Height"))
        else:
            game.settle("at start", bound=BOUND, size=OUTER)
            window, final = int(game.window), OUTER
        watcher.terminate()
        watcher.wait()
        seen = watched_sizes(watch, window)
        if not seen:
            fail("the watcher saw window %#x never mapped" % window)
        if seen[0] != final:
            fail("the window was mapped at %s, not at the %dx%d it keeps" % (seen[0], *final))
        wrong = [s for s in seen if s != final]
        if wrong:
            fail("after the map the window had sizes other than %dx%d: %s" % (*final, wrong))
        game.close()
    print("first_frame (%s) passed: mapped at %dx%d" % (wm, *final))


DRAG_STEPS = 10


def drag(game, start, step, steps=DRAG_STEPS):
    game.x("xdotool", "mousemove", *start, "sleep", "0.2", "mousedown", 1)
    for i in range(1, steps + 1):
        game.x("xdotool", "mousemove", start[0] + step[0] * i, start[1] + step[1] * i, "sleep", "0.05")
    game.x("xdotool", "sleep", "0.2", "mouseup", 1)


def case_edge_drag(game_path, wm):
    """Dragging the left edge by -100 px and the top edge by -60 px: the
    window ends where the desktop put it, at its outer size, its top-left
    corner by the dragged amount further out, or a little short of it
    (or where it was, on a desktop that ignored the drag)."""
    if wm == "none":
        xsession.skip("an edge drag needs a window manager")
    xsession.need("wmctrl")
    display, _ = start(wm, 1600, 1200)
    with display:
        game = Game(display, game_path)
        game.settle("at start", bound=BOUND)
        for edge, step in (("left", (-10, 0)), ("top", (0, -6))):
            game.x("wmctrl", "-i", "-r", game.window, "-e", "0,400,200,-1,-1")
            # Client or frame at 400,200, as the desktop takes the request.
            def at_400_200():
                seen = outer_geometry(game)
                return seen and 340 <= seen[0] <= 400 and 120 <= seen[1] <= 200 and seen[2:] == OUTER
            wait_until(lambda: "the window did not move to 400,200 for the %s drag: %s" % (edge, outer_geometry(game)),
                       at_400_200)
            x, y, width, height = outer_geometry(game)
            # Just inside the visible frame's edge, at the middle of the side.
            start_at = (x + 1, y + height // 2) if edge == "left" else (x + width // 2, y + 1)
            drag(game, start_at, step)
            # On a busy machine the desktop may begin its drag a motion or
            # two late and drag from where the pointer is by then: the
            # window then ends short of the whole way, never beyond it and
            # never less than half of it short.
            ends = [(x + step[0] * k, y + step[1] * k) for k in range(DRAG_STEPS // 2, DRAG_STEPS + 1)]

            def settled():
                seen = outer_geometry(game)
                return seen and seen[2:] == OUTER and seen[:2] in ends + [(x, y)]
            wait_until(lambda: "after the %s drag the window is %s, not %dx%d at %s"
                       % (edge, outer_geometry(game), *OUTER, ends[-1]), settled)
            time.sleep(1.0)
            if not settled():
                fail("after the %s drag the window went on to %s" % (edge, outer_geometry(game)))
            painted_with_anchors(game, "after the %s drag" % edge)
        game.close()
    print("edge_drag (%s) passed" % wm)


# weston's window manager draws its frame inside an invisible shadow of
# this width around its frame window, and publishes no frame extents.
WESTON_SHADOW = 32


def case_weston_frame(game_path, wm):
    """On weston's XWayland the frame weston draws (its frame window less
    the shadow) has the outer size."""
    display, env = xsession.weston()
    with display:
        game = Game(display, game_path, env)

        def visible_outer():
            tree = game.x("xwininfo", "-id", game.window, "-tree")
            parent = tree.split("Parent window id:")[1].split()[0]
            info = game.x("xwininfo", "-id", parent)
            width = int(info.split("Width:")[1].split()[0])
            height = int(info.split("Height:")[1].split()[0])
            return width - 2 * WESTON_SHADOW, height - 2 * WESTON_SHADOW

        wait_until(lambda: "on weston the drawn frame is %dx%d, not %dx%d" % (*visible_outer(), *OUTER),
                   lambda: visible_outer() == OUTER)
        time.sleep(0.5)
        seen = visible_outer()
        if seen != OUTER:
            fail("on weston the drawn frame went on to %dx%d (client area %s)" % (*seen, game.client()))
        painted_with_anchors(game, "on weston")
        game.close()
    print("weston_frame passed")


def case_compositor_lost(game_path, wm):
    """On Wayland nobody but the compositor can take the game's surface
    away, and it can only do so by ending the connection: the compositor
    killed while the game runs natively ends the game with a non-zero
    status and one German line on stderr."""
    if not glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"):
        xsession.skip("Qt's Wayland module (qt6-wayland) is not installed")
    display, env = xsession.weston()
    with display:
        compositor = next(p for p in display.children if p.args[0] == "weston")
        socket = next(a.split("=", 1)[1] for a in compositor.args if a.startswith("--socket="))
        env = dict(env, WAYLAND_DISPLAY=socket)
        env.pop("DISPLAY")
        err = os.path.join(display.work, "game.err")
        with open(err, "wb") as f:
            game = subprocess.Popen([game_path], cwd=display.work, env=env, stderr=f)
        # weston's output: its window on the Xvfb.
        output = wait_until("weston shows no output window",
                            lambda: [line.split()[0] for line in display.x("xwininfo", "-root", "-children").splitlines()
                                     if '"Weston Compositor' in line])[0]

        def sky_shown():
            # The dark sky, where weston's empty desktop has none.
            try:
                shot = xsession.Shot(types.SimpleNamespace(window=output, env=display.env))
            except xsession.ShotFailed:
                return False
            dark = sum(max(shot.pixels[i:i + 3]) < xsession.SKY_BELOW for i in range(0, len(shot.pixels), 3))
            return dark > DESIGN_SKY
        wait_until(lambda: "the game's window does not appear on weston (game status %s)" % game.poll(),
                   lambda: game.poll() is None and sky_shown())
        compositor.kill()
        compositor.wait()
        try:
            status = game.wait(timeout=BOUND)
        except subprocess.TimeoutExpired:
            fail("the game runs on without its compositor")
        with open(err, encoding="utf-8") as f:
            lines = f.read().splitlines()
        if status <= 0:
            fail("the game ended with status %d" % status)
        if len(lines) != 1 or not lines[0].startswith("mondlandung: ") or socket not in lines[0]:
            fail("stderr is not one German line about the lost display: %r" % lines)
    print("compositor_lost passed: status %d, %r" % (status, lines[0]))


# How far the window is enlarged while the game is stopped, on a screen so
# tall that what a desktop centres on it (fluxbox's message about its
# wallpaper) stays below the window.
GAINED = (300, 200)
TALL = (1600, 2600)


def focused_picture(game, when):
    """The picture of the window holding the focus, as a second look at it
    confirms: the focused button's ring is drawn only then."""
    def steady():
        game.take_focus()
        first = painted_with_anchors(game, when)
        try:
            second = game.shot()
        except xsession.ShotFailed:
            return None
        same = (second.width, second.height) == (first.width, first.height) \
            and second.differing(first, 0, 0, first.width, first.height) == 0
        return second if same and game.focused() else None
    return wait_until("%s: the window does not keep the focus and one picture" % when, steady)


def case_frozen_enlarge(game_path, wm):
    """The window enlarged while the game cannot paint: the X server fills
    the area gained with the form's colour at once, with or without a
    compositor, so the player never sees the desktop, another window or a
    compositor's black through it. Going on, the game comes back to its
    size and paints just the picture it showed before."""
    display, _ = start(wm, *TALL)
    with display:
        game = Game(display, game_path)
        game.settle("at start", bound=BOUND)
        game.x("xdotool", "windowmove", game.window, 100, 100)
        before = focused_picture(game, "before the stop")
        width, height = before.width + GAINED[0], before.height + GAINED[1]
        os.kill(game.proc.pid, signal.SIGSTOP)
        try:
            game.x("xdotool", "windowsize", game.window, width, height)
            wait_until(lambda: "stopped, the window was not enlarged: %s" % (game.client(),),
                       lambda: game.client()[2:] == (width, height))

            def gained_filled():
                try:
                    shot = game.shot()
                except xsession.ShotFailed:
                    return None
                if (shot.width, shot.height) != (width, height):
                    return None
                right = shot.share((xsession.FORM_COLOUR,), before.width, 0, width, height)
                bottom = shot.share((xsession.FORM_COLOUR,), 0, before.height, width, height)
                gained_filled.seen = "%.0f %% of the right strip and %.0f %% of the bottom strip" % (
                    100 * right, 100 * bottom)
                return shot if min(right, bottom) == 1.0 else None
            gained_filled.seen = "no screenshot"
            shot = wait_until(lambda: "stopped and enlarged, the form's colour fills only %s" % gained_filled.seen,
                              gained_filled)
            keep = os.environ.get("MONDLANDUNG_WM_SHOTS")
            if keep:
                shot.save(os.path.join(keep, "frozen-%s.ppm" % wm))
        finally:
            os.kill(game.proc.pid, signal.SIGCONT)
        game.settle("going on after the stop", bound=BOUND)

        def same_picture():
            game.take_focus()
            try:
                shot = game.shot()
            except xsession.ShotFailed:
                return False
            same_picture.differing = shot.differing(before, 0, 0, before.width, before.height) \
                if (shot.width, shot.height) == (before.width, before.height) else "all"
            return same_picture.differing == 0
        same_picture.differing = "all"
        wait_until(lambda: "going on, %s pixels differ from the picture before the stop" % same_picture.differing,
                   same_picture)
        game.close()
    print("frozen_enlarge (%s) passed" % wm)


CASES = {"frozen_enlarge": case_frozen_enlarge, "compositor_lost": case_compositor_lost, "weston_frame": case_weston_frame, "monitor_move": case_monitor_move, "second_screen": case_second_screen, "wm_killed": case_wm_killed,
         "destroyed": case_destroyed, "first_frame": case_first_frame, "edge_drag": case_edge_drag}


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[3] not in CASES:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    game_path, wmclose = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.environ["MONDLANDUNG_WMCLOSE"] = wmclose
    CASES[sys.argv[3]](game_path, sys.argv[4] if len(sys.argv) == 5 else "none")


if __name__ == "__main__":
    main()
