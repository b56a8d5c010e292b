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

WIDTH, HEIGHT = 989, 833
DX = WIDTH - 973  # the right-hand column follows the right edge
BUTTON_OUTLINE = (171, 171, 171)
# The focused button (Start, at first) wears the outer ring of its focus mark.
FOCUS_OUTLINE = (10, 50, 110)
EDGES = (BUTTON_OUTLINE, FOCUS_OUTLINE)
# Seconds any wait for the game may take: long enough for a loaded machine,
# so that it only catches a hang.
PATIENCE = 60.0


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def xdotool(*args, check=True):
    result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=120)
    if check and result.returncode != 0:
        fail("xdotool %s: %s" % (" ".join(map(str, args[:3])), result.stderr.strip()))
    return result.stdout.strip()


def geometry(window):
    out = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return int(values["WIDTH"]), int(values["HEIGHT"])


class Shot:
    """A screenshot of the window's client area as RGB rows."""

    def __init__(self, window):
        data = subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"], capture_output=True,
                              timeout=120, check=True).stdout
        # P6 header: magic, width, height, maxval, each followed by blanks.
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            fields.append(data[start:pos])
        pos += 1
        if fields[0] != b"P6" or fields[3] != b"255":
            fail("screenshot is no 8-bit PPM: %r" % fields)
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos:]

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def differing(self, other, x0, y0, x1, y1):
        return sum(self.pixel(x, y) != other.pixel(x, y) for y in range(y0, y1) for x in range(x0, x1))


def laid_out(window, when):
    """A screenshot with the layout checked, once the game has painted it."""
    deadline = time.time() + PATIENCE
    while True:
        shot = Shot(window)
        if time.time() > deadline or check_layout(shot, when, quiet=True):
            check_layout(shot, when)
            return shot
        time.sleep(0.1)


def check_layout(shot, when, quiet=False):
    """Each right-hand button's outline at its anchored place; QUIET: says
    whether it is there rather than failing."""
    def wrong(message):
        if not quiet:
            fail(message)
        return False
    if os.environ.get("MONDLANDUNG_WINDOW_SHOTS"):
        with open(os.environ["MONDLANDUNG_WINDOW_SHOTS"] + when.replace(" ", "_") + ".ppm", "wb") as f:
            f.write(b"P6 %d %d 255\n" % (shot.width, shot.height) + shot.pixels)
    if (shot.width, shot.height) != (WIDTH, HEIGHT):
        return wrong("%s: screenshot %dx%d" % (when, shot.width, shot.height))
    #             left top  width height
    buttons = {"Start": (703, 181, 233, 56), "Reset": (703, 243, 233, 56),
               "Planeten ändern": (703, 119, 233, 56), "Fallschirm": (705, 340, 233, 56),
               "Triebwerk": (703, 402, 233, 56), "Hilfe": (768, 24, 96, 65)}
    for name, (left, top, width, height) in buttons.items():
        for x in (left + DX, left + DX + width - 1):
            column = [shot.pixel(x, y) for y in range(top + 8, top + height - 8)]
            if any(p not in EDGES for p in column):
                return wrong("%s: %s button has no edge at x=%d (%s)" % (when, name, x, sorted(set(column))[:4]))
        outside = shot.pixel(left + DX + width, top + height // 2)
        if outside in EDGES:
            return wrong("%s: %s button wider than %d" % (when, name, width))
    # Start's right edge: client width - 37.
    if shot.pixel(WIDTH - 38, 181 + 28) not in EDGES:
        return wrong("%s: Start does not end at client width - 37" % when)
    return True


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
        deadline = time.time() + PATIENCE
        while not window and time.time() < deadline and proc.poll() is None:
            window = xdotool("search", "--onlyvisible", "--pid", proc.pid, "--name", "^Mondlandung$",
                             check=False).split("\n")[0]
            time.sleep(0.1)
        if not window:
            fail("no window (game status %s)" % proc.poll())

        def settle(when):
            deadline = time.time() + PATIENCE
            while geometry(window) != (WIDTH, HEIGHT) and time.time() < deadline:
                time.sleep(0.05)
            if geometry(window) != (WIDTH, HEIGHT):
                fail("%s: window stays %dx%d" % (when, *geometry(window)))

        def readouts_changed(since, when):
            deadline = time.time() + PATIENCE
            while True:
                shot = Shot(window)
                if shot.differing(since, 25, 35, 350, 165) >= 100:
                    return shot
                if time.time() > deadline:
                    fail("%s: the readouts stopped changing: the flight is not going on" % when)
                time.sleep(0.1)

        settle("at start")
        idle = laid_out(window, "at start")
        # The pointer away from every control right after the click, so that
        # no hover effect differs: the game takes both before its first step.
        xdotool("mousemove", "--window", window, 703 + DX + 116, 181 + 28, "click", 1,
                "mousemove", "--window", window, 620, 300)
        readouts_changed(idle, "after Start")
        before = laid_out(window, "before the storm")

        storm(window, count, rng)
        xdotool("windowmap", window)
        xdotool("windowmove", window, 0, 0)
        # Unmapped and mapped again, the window has lost the keyboard focus
        # (no window manager hands it back); with it comes back the focus
        # mark on Start, as the player sees it after clicking the window.
        xdotool("windowfocus", "--sync", window)
        xdotool("mousemove", "--window", window, 620, 300)
        settle("after the storm")
        after = laid_out(window, "after the storm")
        # The right-hand column (buttons and fuel bar) and the bottom-left
        # label are as before: the flight changes nothing there.
        changed = after.differing(before, 690, 0, WIDTH, 540) + after.differing(before, 25, 688 + 38, 150, 708 + 38)
        if changed > 50:
            fail("layout differs after the storm in %d pixels" % changed)
        readouts_changed(after, "after the storm")

        if proc.poll() is not None:
            fail("the game ended (status %s)" % proc.returncode)
        if wmclose:
            subprocess.run([wmclose, window], check=True, timeout=PATIENCE)
            try:
                status = proc.wait(timeout=PATIENCE)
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
