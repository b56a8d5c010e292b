#!/usr/bin/python3
"""Maltreats the real game window under X during a flight: a storm of
resizes and moves, minimising, unmapping and mapping it again. Afterwards
the window must be back at 989 x 833 (bare Xvfb has no frame), its layout
as before the storm, the flight still going, stderr silent, and closing
must end the program normally.

    window_abuse.py GAME [WMCLOSE]     (under xvfb-run)

MONDLANDUNG_WINDOW_STORM sets the number of storm operations (default 400),
MONDLANDUNG_WINDOW_SEED the seed; MONDLANDUNG_WINDOW_SHOTS=PREFIX keeps the
screenshots that the layout is checked on (PREFIX + when + ".ppm").
"""

import os
import random
import subprocess
import sys
import tempfile
import time
import types

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import xsession  # noqa: E402
from xsession import BUTTON_OUTLINE, BUTTONS, DESIGN, FOCUS_OUTLINE, OUTER, fail  # noqa: E402

WIDTH, HEIGHT = OUTER
DX = WIDTH - DESIGN[0]  # the right-hand column follows the right edge
EDGES = (BUTTON_OUTLINE, FOCUS_OUTLINE)


def xdotool(*args, check=True):
    result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=120)
    if check and result.returncode != 0:
        fail("xdotool %s: %s" % (" ".join(map(str, args[:3])), result.stderr.strip()))
    return result.stdout.strip()


def geometry(window):
    out = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return int(values["WIDTH"]), int(values["HEIGHT"])


def shot_of(window):
    """A screenshot of the window's client area as RGB rows."""
    try:
        return xsession.Shot(types.SimpleNamespace(window=str(window), env=None))
    except xsession.ShotFailed as e:
        fail("screenshot of the window: %s" % e)


def check_layout(shot, when):
    """Each right-hand button's outline at its anchored place."""
    if os.environ.get("MONDLANDUNG_WINDOW_SHOTS"):
        shot.save(os.environ["MONDLANDUNG_WINDOW_SHOTS"] + when.replace(" ", "_") + ".ppm")
    if (shot.width, shot.height) != (WIDTH, HEIGHT):
        fail("%s: screenshot %dx%d" % (when, shot.width, shot.height))
    for name, (left, top, width, height) in BUTTONS.items():
        for x in (left + DX, left + DX + width - 1):
            column = [shot.pixel(x, y) for y in range(top + 8, top + height - 8)]
            if any(p not in EDGES for p in column):
                fail("%s: %s button has no edge at x=%d (%s)" % (when, name, x, sorted(set(column))[:4]))
        outside = shot.pixel(left + DX + width, top + height // 2)
        if outside in EDGES:
            fail("%s: %s button wider than %d" % (when, name, width))
    # Start's right edge: client width - 37.
    if shot.pixel(WIDTH - 38, 181 + 28) not in EDGES:
        fail("%s: Start does not end at client width - 37" % when)


def storm(window, count, rng):
    """Random resizes, moves, minimise and unmap/map, in batches with short
    pauses, so that the size-keeping timer has to fight them."""
    commands = []
    for _ in range(count):
        r = rng.random()
        if r < 0.45:
            w, h = rng.choice([(1, 1), (rng.randint(50, 2500), rng.randint(50, 2000))])
            commands.append(["windowsize", window, w, h])
        elif r < 0.80:
            commands.append(["windowmove", window, rng.randint(-600, 1500), rng.randint(-600, 1200)])
        elif r < 0.88:
            commands.append(["windowminimize", window])
        elif r < 0.96:
            commands += [["windowunmap", window], ["windowmap", window]]
        else:
            commands.append(["windowraise", window])
        if rng.random() < 0.3:
            commands.append(["sleep", "%.3f" % rng.uniform(0, 0.03)])
    # xdotool chains commands; a few dozen per call keep the storm dense.
    for start in range(0, len(commands), 40):
        xdotool(*[arg for command in commands[start:start + 40] for arg in command])


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    game, wmclose = sys.argv[1], (sys.argv[2] if len(sys.argv) > 2 else None)
    count = int(os.environ.get("MONDLANDUNG_WINDOW_STORM", "400"))
    seed = int(os.environ.get("MONDLANDUNG_WINDOW_SEED", "1"))
    rng = random.Random(seed)

    work = tempfile.mkdtemp()
    err_path = os.path.join(work, "game.err")
    env = dict(os.environ, LC_ALL="C.UTF-8")
    env.pop("QT_QPA_PLATFORM", None)
    with open(err_path, "wb") as err:
        proc = subprocess.Popen([game], cwd=work, env=env, stderr=err)
    try:
        window = ""
        deadline = time.time() + 60
        while not window and time.time() < deadline and proc.poll() is None:
            window = xdotool("search", "--onlyvisible", "--pid", proc.pid, "--name", "^Mondlandung$",
                             check=False).split("\n")[0]
            time.sleep(0.1)
        if not window:
            fail("no window (game status %s)" % proc.poll())

        def settle(when):
            deadline = time.time() + 30
            while geometry(window) != (WIDTH, HEIGHT) and time.time() < deadline:
                time.sleep(0.05)
            if geometry(window) != (WIDTH, HEIGHT):
                fail("%s: window stays %dx%d" % (when, *geometry(window)))
            time.sleep(0.3)  # let it repaint

        settle("at start")
        xdotool("mousemove", "--window", window, 703 + DX + 116, 181 + 28, "click", 1)
        # The pointer away from every control, so that no hover effect differs.
        xdotool("mousemove", "--window", window, 620, 300)
        time.sleep(0.5)
        before = shot_of(window)
        check_layout(before, "before the storm")

        storm(window, count, rng)
        xdotool("windowmap", window)
        xdotool("windowmove", window, 0, 0)
        # Unmapped and mapped again, the window has lost the keyboard focus
        # (no window manager hands it back); with it comes back the focus
        # mark on Start, as the player sees it after clicking the window.
        xdotool("windowfocus", "--sync", window)
        xdotool("mousemove", "--window", window, 620, 300)
        settle("after the storm")
        after = shot_of(window)
        check_layout(after, "after the storm")
        # The right-hand column (buttons and fuel bar) and the bottom-left
        # label are as before: the flight changes nothing there.
        changed = after.differing(before, 690, 0, WIDTH, 540) + after.differing(before, 25, 688 + 38, 150, 708 + 38)
        if changed > 50:
            fail("layout differs after the storm in %d pixels" % changed)
        time.sleep(0.5)
        later = shot_of(window)
        if later.differing(after, 25, 35, 350, 165) < 100:
            fail("the readouts stopped changing: the flight is not going on")

        if proc.poll() is not None:
            fail("the game ended (status %s)" % proc.returncode)
        if wmclose:
            subprocess.run([wmclose, window], check=True, timeout=60)
            try:
                status = proc.wait(timeout=60)
            except subprocess.TimeoutExpired:
                fail("closing the window did not end the game")
            if status != 0:
                fail("exit status %d after closing" % status)
        with open(err_path, "rb") as err:
            text = err.read()
        if text:
            fail("the game wrote to stderr: %r" % text[:500])
        print("window abuse passed: %d storm operations, seed %d" % (count, seed))
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


if __name__ == "__main__":
    main()
