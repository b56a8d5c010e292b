#!/usr/bin/python3
"""The Windows build under Wine, on an X display (scripts/windows.sh test).

The prefix is set up as a player's Windows is: Tahoma installed in the
Windows font folder, ClearType smoothing as Windows 10 has it, and the game
started from drive C:, from a folder with a blank and umlauts in its name,
under a German UTF-8 locale (generated privately when the host has none).

replay     every script the Linux tests play, through mondlandung-replay.exe
           and the Linux tool, in a German and the C locale: the same dumps,
           byte for byte, the same status and the same messages.
window     the game from the zip unpacked on C:: its window, its pictures and
           instruments, every readout's glyphs against the Linux picture, a
           second window opening a step beside the first, Start, closing.
installer  silent install and uninstall, for the current user and for all
           (into a folder with umlauts); in between the game started through
           its Start-menu entry, its readouts checked again, and an uninstall
           while it runs refused with nothing removed.
cpu        CPU of the game in a paced flight beside the ticking minimal
           program, both under Wine, in the same run: printed, not judged.
licences   the Qt source archive beside the downloads, and the licence
           folder's note naming it; the manifest inside mondlandung.exe.
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

LOCALES = ["de_DE.UTF-8", "C"]
# Random play: a fixed set of seeds, so that every run plays the same flights;
# these hold landings and crashes, which the random player checks it reaches.
RANDOM_SEEDS = (1, 101)
# The window's outer size, frame included, and the largest frame a desktop
# may draw around it (Windows 10: 8 + 8 wide, 31 + 8 high); Wine without a
# window manager counts a frame of its own. Start sits at this distance
# from the client area's right edge, where the anchors keep it.
OUTER = (989, 833)
LARGEST_FRAME = (16, 39)
# The part of the window that the anchors leave in place, as WIDTHxHEIGHT+X+Y.
KEPT = "650x500+0+0"
START_FROM_RIGHT = 154
START_Y = 209
# Seconds a wait for the game under Wine may take: long enough for a loaded
# machine, so that it only catches a hang.
PATIENCE = 120
# Where players put and install the game: drive C:, a blank and umlauts.
PLAYERS_FOLDER = "C:\\Spiele für Schüler"
GERMAN = "de_DE.UTF-8"
# The readouts at the start, each in the box of its label (x, y, width,
# height in the client area), white on the dark sky.
READOUTS = {
    "Zeit": (25, 39, 160, 20),
    "Höhe": (25, 69, 300, 20),
    "Geschwindigkeit": (25, 105, 250, 20),
    "Treibstoff": (25, 139, 200, 20),
}
# A pixel is ink when its grey is at least this bright (0 to 255).
INK = 128
# Ink runs along a row up to this long are a stem crossed, longer ones a bar.
STEM = 3
# How far one renderer may set a glyph from where the other does, pixels.
GLYPH_SHIFT = (6, 4)
# Ink of a glyph the other renderer has more than a pixel away: as much as
# stroke weight and hinting differ between two renderers of one font, far
# less than a missing stroke.
GLYPH_TOLERANCE = 0.12
GLYPH_TOLERANCE_LEAST = 3
# Windows 10's ClearType settings (gamma 1400, RGB stripes) and Tahoma as
# Windows has it, in the fonts folder and registered there.
PREFIX_SETUP = r"""REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\Fonts]
"Tahoma (TrueType)"="tahoma.ttf"
"Tahoma Bold (TrueType)"="tahomabd.ttf"

[HKEY_CURRENT_USER\Control Panel\Desktop]
"FontSmoothing"="2"
"FontSmoothingType"=dword:00000002
"FontSmoothingGamma"=dword:00000578
"FontSmoothingOrientation"=dword:00000001
"""
WINE_FONTS = Path("/usr/share/wine/fonts")
# A paced flight under Wine, measured this long, twice per program.
CPU_SECONDS = 30
CPU_REPEATS = 2


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(ready, message):
    """Polls READY() until it is true; fails with MESSAGE (a function giving
    the text) after PATIENCE seconds."""
    deadline = time.monotonic() + PATIENCE
    while not ready():
        check(time.monotonic() < deadline, message())
        time.sleep(0.2)


class Wine:
    """A fresh Wine prefix for one run, its server kept up meanwhile."""

    def __init__(self, folder):
        self.env = dict(os.environ)
        self.env.update(WINEPREFIX=str(folder), WINEDEBUG="-all", WINEARCH="win64",
                        # No Mono or Gecko download dialogs: the game needs neither.
                        WINEDLLOVERRIDES="mscoree,mshtml=",
                        # Wine takes its file name encoding from the locale:
                        # only a UTF-8 one reaches folders with umlauts.
                        LC_ALL=GERMAN)
        for name in ("QT_QPA_PLATFORM", "QT_PLUGIN_PATH", "WINEPATH"):
            self.env.pop(name, None)
        subprocess.run(["wineboot", "-i"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The server wineboot started lingers a few seconds; a persistent
        # one started meanwhile would find it and leave at once, and every
        # later call would start Wine's services anew, seconds each.
        subprocess.run(["wineserver", "-w"], env=self.env, stderr=subprocess.DEVNULL)
        self.server = subprocess.Popen(["wineserver", "-p", "-f"], env=self.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        # Wine's services start with the first program and stay with the
        # server: started here, they hold no pipe of a later call open.
        subprocess.run(["wine", "cmd", "/c", "exit"], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        self.folder = Path(folder)
        self.set_up_as_windows()

    def set_up_as_windows(self):
        fonts = self.folder / "drive_c/windows/Fonts"
        fonts.mkdir(parents=True, exist_ok=True)
        for name in ("tahoma.ttf", "tahomabd.ttf"):
            shutil.copy(WINE_FONTS / name, fonts / name)
        reg = self.folder / "windows10.reg"
        reg.write_text(PREFIX_SETUP.replace("\n", "\r\n"), encoding="ascii")
        result = self.run(["regedit", "/S", self.windows_path(reg)], capture_output=True, timeout=120)
        check(result.returncode == 0, f"regedit: status {result.returncode}")
        for value in ("FontSmoothingType", "FontSmoothing"):
            out = self.run(["reg", "query", r"HKCU\Control Panel\Desktop", "/v", value],
                           capture_output=True, text=True).stdout
            check("2" in out.split(value, 1)[-1], f"{value} not set in the prefix: {out!r}")

    def windows_path(self, unix_path):
        return subprocess.run(["winepath", "-w", str(unix_path)], env=self.env, check=True,
                              capture_output=True, text=True).stdout.strip()

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        self.server.wait(timeout=30)

    def run(self, args, extra_env=None, **kwargs):
        env = dict(self.env)
        env.update(extra_env or {})
        return subprocess.run(["wine"] + [str(a) for a in args], env=env, **kwargs)

    def popen(self, args, extra_env=None, **kwargs):
        env = dict(self.env)
        env.update(extra_env or {})
        return subprocess.Popen(["wine"] + [str(a) for a in args], env=env, **kwargs)

    def unix_path(self, windows_path):
        out = subprocess.run(["winepath", "-u", windows_path], env=self.env, check=True,
                             capture_output=True, text=True).stdout.strip()
        return Path(out)


# ---------------------------------------------------------------- replay

def collect_scripts(host_build, corpus):
    """Runs the Linux tests that play scripts, with their scripts saved."""
    env = dict(os.environ, MONDLANDUNG_REPLAY_CORPUS=str(corpus), QT_QPA_PLATFORM="offscreen",
               LC_ALL="C.UTF-8",
               MONDLANDUNG_RANDOMPLAY_SEED=str(RANDOM_SEEDS[0]),
               MONDLANDUNG_RANDOMPLAY_SEQUENCES=str(RANDOM_SEEDS[1] - RANDOM_SEEDS[0]))
    for test in ("tests/replay/tst_replay", "tests/reliability/tst_replayinput",
                 "tests/reliability/tst_randomplay"):
        result = subprocess.run([str(host_build / test)], env=env, cwd=corpus,
                                capture_output=True, text=True)
        check(result.returncode == 0, f"{test} failed:\n{result.stdout}{result.stderr}")
    shutil.copy(Path(__file__).resolve().parents[1] / "reliability/whole_flight.replay", corpus)
    scripts = sorted(corpus.glob("*.replay"))
    check(len(scripts) > RANDOM_SEEDS[1] - RANDOM_SEEDS[0], f"only {len(scripts)} scripts saved")
    return scripts


def with_own_files(script, folder):
    """The test's own temporary folder is gone by now: its shots and flight
    tables go to a folder of this side's, everything else stays as it is."""
    lines = []
    shots = []
    tables = []
    for line in script.split(b"\n"):
        for command, ending, written in ((b"shot ", b".png", shots), (b"csv ", b".csv", tables)):
            if line.startswith(command + b"/tmp/") and line.endswith(ending) and b"\0" not in line:
                target = folder / f"{len(shots) + len(tables)}{ending.decode()}"
                written.append(target)
                line = command + str(target).encode()
        lines.append(line)
    return b"\n".join(lines), shots, tables


def png_size(path):
    data = path.read_bytes()[:24]
    check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    return struct.unpack(">II", data[16:24])


def comparable_errors(text):
    """A failure to write a shot ends in the system's own reason, which
    only the usual causes (a missing folder, a folder in the way) give
    alike everywhere."""
    cannot_write = "kann nicht geschrieben werden: ".encode()
    usual = [reason.encode() for reason in ("der Ordner existiert nicht", "ein Teil des Pfads ist kein Ordner",
                                            "das ist ein Ordner", "der Name endet mit", "der Dateiname")]
    lines = []
    for line in text.split(b"\n"):
        if cannot_write in line:
            head, reason = line.split(cannot_write, 1)
            if not any(reason.startswith(u) for u in usual):
                line = head + cannot_write
        lines.append(line)
    return lines


def test_replay(wine, host_build, replay_dir, work):
    corpus = work / "corpus"
    corpus.mkdir()
    scripts = collect_scripts(host_build, corpus)
    linux_tool = host_build / "tools/replay/mondlandung-replay"
    for script_file in scripts:
        raw = script_file.read_bytes()
        for locale in LOCALES:
            results = []
            # One folder for both sides (each clears it after its run): a
            # message that names a file then names the same one.
            shot_dir = work / "shots"
            shot_dir.mkdir(parents=True, exist_ok=True)
            for side in ("linux", "windows"):
                script, shots, tables = with_own_files(raw, shot_dir)
                env = {"LC_ALL": locale}
                if side == "linux":
                    result = subprocess.run([str(linux_tool)], input=script, capture_output=True,
                                            env=dict(os.environ, **env), timeout=600)
                else:
                    result = wine.run([replay_dir / "mondlandung-replay.exe"], extra_env=env,
                                      input=script, capture_output=True, timeout=600)
                results.append((result, [png_size(s) if s.exists() else None for s in shots],
                                [t.read_bytes() if t.exists() else None for t in tables]))
                for f in shots + tables:
                    f.unlink(missing_ok=True)
            (linux, linux_shots, linux_tables), (windows, windows_shots, windows_tables) = results
            where = f"{script_file.name}, LC_ALL={locale}"
            check(windows.returncode == linux.returncode,
                  f"{where}: status {windows.returncode} under Wine, {linux.returncode} on Linux")
            check(windows.stdout == linux.stdout, f"{where}: the dumps differ")
            check(comparable_errors(windows.stderr) == comparable_errors(linux.stderr),
                  f"{where}: messages differ:\n{windows.stderr!r}\n{linux.stderr!r}")
            check(windows_shots == linux_shots, f"{where}: shots {windows_shots} and {linux_shots}")
            check(windows_tables == linux_tables, f"{where}: the flight tables differ")
    print(f"replay: {len(scripts)} scripts x {len(LOCALES)} locales, the same dumps under Wine")


# ---------------------------------------------------------------- window

def xdotool(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True,
                          text=True).stdout.strip()


def game_windows():
    return xdotool("search", "--onlyvisible", "--name", "^Mondlandung$").split()


def find_window(timeout, besides=()):
    """A game window that is not one of BESIDES, once it is shown."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = [w for w in game_windows() if w not in besides]
        if found:
            return found[0]
        time.sleep(0.2)
    raise Failure("no window called Mondlandung")


def window_position(window):
    text = xdotool("getwindowgeometry", window)
    match = re.search(r"Position: (-?\d+),(-?\d+)", text)
    check(match is not None, f"no position in {text!r}")
    return int(match.group(1)), int(match.group(2))


def screenshot(window, path):
    subprocess.run(["import", "-window", window, str(path)], check=True)


def crop_difference(a, b, geometry):
    """Pixels that differ between the same crop of two screenshots."""
    result = subprocess.run(["compare", "-metric", "AE", "(", str(a), "-crop", geometry, "+repage", ")",
                             "(", str(b), "-crop", geometry, "+repage", ")", "null:"],
                            capture_output=True, text=True)
    return int(float(result.stderr.split()[0]))


def crop(path, geometry, to):
    subprocess.run(["convert", str(path), "-crop", geometry, "+repage", str(to)], check=True)
    return to


def mean_difference(a, b):
    """Mean difference of two pictures of one size, 0 to 1."""
    result = subprocess.run(["compare", "-metric", "MAE", str(a), str(b), "null:"],
                            capture_output=True, text=True)
    return float(result.stderr.split("(")[1].rstrip(")"))


def linux_start_picture(host_build, work):
    """What the game should look like at its start: the Linux tool's picture
    of the same window, the same pictures and instruments, in Tahoma."""
    reference = work / "linux-start.png"
    if not reference.exists():
        subprocess.run([str(host_build / "tools/replay/mondlandung-replay")],
                       input=f"shot {reference}\n".encode(), check=True,
                       env=dict(os.environ, LC_ALL=GERMAN))
    return reference


# ---------------------------------------------------------------- glyphs

def ink(path, box):
    """The bright pixels of a box of a picture, relative to the box."""
    x, y, w, h = box
    raw = subprocess.run(["convert", str(path), "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                          "-colorspace", "gray", "-depth", "8", "gray:-"],
                         check=True, capture_output=True).stdout
    check(len(raw) == w * h, f"{path}: no {w}x{h} box at {x},{y}")
    return {(i % w, i // w) for i, v in enumerate(raw) if v >= INK}


def thin(points):
    """POINTS with every stem one pixel wide: one renderer's stem of a pixel
    and a half is another's of one, a pixel further out. Longer runs along
    a row are bars and stay whole."""
    thinned = set()
    for row in {y for _, y in points}:
        columns = sorted(x for x, y in points if y == row)
        start = 0
        for i in range(1, len(columns) + 1):
            if i == len(columns) or columns[i] != columns[i - 1] + 1:
                run = columns[start:i]
                kept = [run[(len(run) - 1) // 2]] if len(run) <= STEM else run
                thinned.update((x, row) for x in kept)
                start = i
    return thinned


def glyphs(points):
    """Ink split into glyphs: runs of columns with ink between empty ones."""
    runs = []
    for x in sorted({x for x, _ in points}):
        if runs and x == runs[-1][1] + 1:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return [{(x, y) for x, y in points if left <= x <= right} for left, right in runs]


def near(point, points):
    """Whether POINTS have ink at POINT or a pixel beside it."""
    x, y = point
    return any((x + dx, y + dy) in points for dx in (-1, 0, 1) for dy in (-1, 0, 1))


def mismatch(glyph, other, dx, dy):
    """Ink of GLYPH, moved by dx, dy, with no ink of OTHER near it, and ink
    of OTHER in the moved glyph's columns with none of the glyph near it."""
    moved = {(x + dx, y + dy) for x, y in glyph}
    left, right = min(x for x, _ in moved), max(x for x, _ in moved)
    there = {(x, y) for x, y in other if left <= x <= right}
    around = {(x, y) for x, y in other if left - 1 <= x <= right + 1}
    return sum(not near(p, around) for p in moved) + sum(not near(p, moved) for p in there)


def misdrawn_glyphs(reference, drawn):
    """The glyphs of REFERENCE that DRAWN does not draw alike, each as
    (number, mismatched pixels, pixels allowed), and last ("elsewhere", …)
    for ink of DRAWN that no glyph of REFERENCE accounts for. Each glyph may
    stand a few pixels from where the reference has it, following the one
    before."""
    bad = []
    drift = 0
    drawn = thin(drawn)
    placed = set()
    for number, whole in enumerate(glyphs(reference)):
        glyph = thin(whole)
        # Of equally good places the one nearest the last glyph's offset.
        cost, _, dy, dx = min((mismatch(glyph, drawn, dx, dy), abs(dx - drift), dy, dx)
                              for dx in range(drift - GLYPH_SHIFT[0], drift + GLYPH_SHIFT[0] + 1)
                              for dy in range(-GLYPH_SHIFT[1], GLYPH_SHIFT[1] + 1))
        placed.update((x + dx, y + dy) for x, y in glyph)
        if cost > allowed_mismatch(glyph):
            bad.append((number, cost, allowed_mismatch(glyph)))
        else:
            drift = dx
    stray = sum(not near(p, placed) for p in drawn)
    if stray > allowed_mismatch(drawn):
        bad.append(("elsewhere", stray, allowed_mismatch(drawn)))
    return bad


def allowed_mismatch(points):
    return max(GLYPH_TOLERANCE_LEAST, int(GLYPH_TOLERANCE * len(points)))


def without_right_half(points, glyph):
    """POINTS with the right half of one of their glyphs taken away: a "0"
    turned into a "C", as a renderer that loses strokes draws it."""
    middle = (min(x for x, _ in glyph) + max(x for x, _ in glyph) + 1) // 2
    return points - {(x, y) for x, y in glyph if x > middle}


# A glyph with as much ink as a "0" at 16 px: one that loses its right
# half has lost a whole stroke.
BREAKABLE_INK = 35


def check_readouts(picture, reference, where):
    """Every readout of PICTURE has the glyphs of REFERENCE; and on this
    very picture the check sees each "0" of "Zeit: 0,0 s" (and any other
    glyph as heavy) that loses its right half. Returns how many glyphs were
    compared."""
    compared = 0
    for name, box in READOUTS.items():
        drawn, wanted = ink(picture, box), ink(reference, box)
        check(wanted, f"{where}: the Linux picture has no readout {name}")
        bad = misdrawn_glyphs(wanted, drawn)
        check(not bad, f"{where}: readout {name}: glyphs (number, pixels off, allowed) {bad} "
                       f"are not drawn as in the Linux picture")
        compared += len(glyphs(wanted))
    drawn, wanted = ink(picture, READOUTS["Zeit"]), ink(reference, READOUTS["Zeit"])
    for number, glyph in enumerate(glyphs(drawn)):
        if len(glyph) >= BREAKABLE_INK:
            check(misdrawn_glyphs(wanted, without_right_half(drawn, glyph)),
                  f"{where}: glyph {number} of the readout Zeit passes the check without its right half")
    return compared


# ---------------------------------------------------------------- window

def unpack_on_c(wine, zip_file):
    """The zip unpacked into the players' folder; its Windows and Unix path."""
    target = wine.unix_path(PLAYERS_FOLDER)
    target.mkdir(parents=True, exist_ok=True)
    with zipfile.ZipFile(zip_file) as z:
        z.extractall(target)
        top = z.namelist()[0].split("/")[0]
    return PLAYERS_FOLDER + "\\" + top, target / top


def test_window(wine, host_build, zip_file, work):
    windows_folder, folder = unpack_on_c(wine, zip_file)
    reference = linux_start_picture(host_build, work)
    exe = windows_folder + "\\mondlandung.exe"
    game = wine.popen([exe], cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    second = None
    try:
        window = find_window(PATIENCE)
        check(xdotool("getwindowname", window) == "Mondlandung", "caption")
        seen = {}

        def sized():
            seen["geometry"] = xdotool("getwindowgeometry", window).split("Geometry: ")[-1]
            width, height = (int(v) for v in seen["geometry"].split("x"))
            return (OUTER[0] - LARGEST_FRAME[0] <= width <= OUTER[0]
                    and OUTER[1] - LARGEST_FRAME[1] <= height <= OUTER[1])
        wait_until(sized, lambda: f"client area {seen['geometry']}: not the outer size {OUTER[0]}x{OUTER[1]} less a frame")
        geometry = seen["geometry"]
        width, height = (int(v) for v in geometry.split("x"))
        start = work / "start.png"

        def drawn():
            # Where the anchors leave everything in place (the readouts, the
            # lander, the sky with the Earth), the window is the Linux picture.
            screenshot(window, start)
            seen["difference"] = mean_difference(*(crop(p, KEPT, work / f"kept-{p.name}") for p in (start, reference)))
            return seen["difference"] < 0.03
        wait_until(drawn, lambda: f"the window differs from the Linux picture by {seen['difference']:.3f}")
        difference = seen["difference"]
        glyph_count = check_readouts(start, reference, f"started from {windows_folder}")

        # A second game opens a step down and right of the first, not over it.
        second = wine.popen([exe], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        other = find_window(PATIENCE, besides=[window])

        def offset():
            seen["places"] = window_position(window), window_position(other)
            (x1, y1), (x2, y2) = seen["places"]
            return x2 > x1 and y2 > y1
        wait_until(offset, lambda: "the second window opens at %s, the first stands at %s" % seen["places"][::-1])
        subprocess.run([str(host_build / "tests/e2e/wmclose"), other], check=True)
        second.wait(timeout=PATIENCE)

        xdotool("mousemove", "--window", window, width - START_FROM_RIGHT, START_Y, "click", "1")
        flight = work / "flight.png"

        def flown():
            # The readouts change and the lander leaves the place it starts
            # at, whenever the screenshot is taken during the flight.
            screenshot(window, flight)
            seen["readouts"] = crop_difference(start, flight, "320x130+25+35")
            seen["lander"] = crop_difference(start, flight, "191x101+380+100")
            return seen["readouts"] > 300 and seen["lander"] > 1000
        wait_until(flown, lambda: f"readouts changed in {seen['readouts']} pixels, the lander's start place in "
                                  f"{seen['lander']}: the flight does not go on")

        subprocess.run([str(host_build / "tests/e2e/wmclose"), window], check=True)
        out, err = game.communicate(timeout=60)
    finally:
        for process in (game, second):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()
    check(game.returncode == 0, f"exit status {game.returncode} after closing")
    check(not out and not err, f"the game wrote {out + err!r}")
    (x1, y1), (x2, y2) = seen["places"]
    print(f"window: from {windows_folder}, {geometry}, drawn as on Linux (mean difference {difference:.3f}), "
          f"{glyph_count} readout glyphs as on Linux, second window at +{x2 - x1},+{y2 - y1}, "
          f"Start flies, closes with 0")
    return flight


# ---------------------------------------------------------------- installer

def shortcut_working_dir(lnk):
    """The working directory a Windows shortcut (.lnk) starts in."""
    data = lnk.read_bytes()
    flags = struct.unpack_from("<I", data, 20)[0]
    offset = 76
    if flags & 0x1:  # an ID list
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    if flags & 0x2:  # link info
        offset += struct.unpack_from("<I", data, offset)[0]
    unicode = flags & 0x80
    for bit in (0x4, 0x8, 0x10):  # name, relative path, working directory
        if not flags & bit:
            if bit == 0x10:
                return None
            continue
        count = struct.unpack_from("<H", data, offset)[0]
        size = count * (2 if unicode else 1)
        text = data[offset + 2:offset + 2 + size].decode("utf-16-le" if unicode else "latin-1")
        offset += 2 + size
        if bit == 0x10:
            return text.rstrip("\0")  # Wine counts the terminating NUL
    return None


def registry_has(wine, key):
    return wine.run(["reg", "query", key], capture_output=True).returncode == 0


def registry_values(wine, key, work):
    """The values of a registry key by name: text for strings, numbers for
    DWORDs. Exported to a file: the console would garble umlauts."""
    exported = work / "key.reg"
    exported.unlink(missing_ok=True)
    result = wine.run(["reg", "export", key, wine.windows_path(exported), "/y"], capture_output=True)
    if result.returncode != 0 or not exported.exists():
        return {}
    values = {}
    for line in exported.read_bytes().decode("utf-16").splitlines():
        match = re.match(r'"((?:[^"\\]|\\.)*)"=(.*)$', line)
        if not match:
            continue
        name, data = match.group(1), match.group(2)
        if data.startswith('"'):
            values[name] = re.sub(r"\\(.)", r"\1", data[1:-1])
        elif data.startswith("dword:"):
            values[name] = int(data[6:], 16)
        else:
            values[name] = data
    return values


def process_ended(pid):
    """Whether the Linux process PID has ended (a zombie has)."""
    try:
        state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
    except FileNotFoundError:
        return True
    return state in ("Z", "X")


def start_from_shortcut(wine, lnk, host_build, reference, where):
    """Starts the game as the Start menu does and checks its readouts; gives
    its window and its process. Wine's start does not wait for the program
    a shortcut starts and passes on neither its status nor its output: it
    tells only whether it could start it."""
    started = wine.run(["start", wine.windows_path(lnk)], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=PATIENCE)
    check(started.returncode == 0, f"{where}: start reports status {started.returncode}")
    window = find_window(PATIENCE)
    # Wine names the process behind each of its windows.
    pid = xdotool("getwindowpid", window)
    check(pid.isdigit(), f"{where}: the game's window names no process ({pid!r})")
    picture = reference.parent / "from-shortcut.png"
    seen = {}

    def readouts_whole():
        # Until the window has painted its readouts, the check fails.
        screenshot(window, picture)
        try:
            check_readouts(picture, reference, where)
        except Failure as failure:
            seen["failure"] = str(failure)
            return False
        return True
    try:
        wait_until(readouts_whole, lambda: seen["failure"])
    except Failure:
        close_game(host_build, window, int(pid), where)
        raise
    return window, int(pid)


def close_game(host_build, window, pid, where):
    """Closes the game's window and waits for its process to end: until it
    has, Windows keeps its program and DLLs."""
    subprocess.run([str(host_build / "tests/e2e/wmclose"), window], check=True)
    wait_until(lambda: process_ended(pid), lambda: f"{where}: the game still runs after its window closed")


def test_installer(wine, installer, dist, host_build, work):
    expected = sorted(str(p.relative_to(dist)) for p in dist.rglob("*"))
    reference = linux_start_picture(host_build, work)
    key = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Mondlandung"
    version = re.search(r"Mondlandung-([\d.]+)-win64", dist.name).group(1)
    size_kib = sum(p.stat().st_size for p in dist.rglob("*") if p.is_file()) / 1024
    # For all users into the players' folder (/D= comes last).
    modes = [("current user", [], "HKCU", r"C:\users\%USERNAME%\AppData\Local\Programs\Mondlandung",
              r"C:\users\%USERNAME%\AppData\Roaming\Microsoft\Windows\Start Menu\Programs"),
             ("all users", ["/AllUsers", "/D=" + PLAYERS_FOLDER + "\\Mondlandung"], "HKLM",
              PLAYERS_FOLDER + "\\Mondlandung", r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs")]
    user = wine.run(["cmd", "/c", "echo %USERNAME%"], capture_output=True, text=True).stdout.strip()
    for name, options, hive, windows_folder, menu in modes:
        windows_folder = windows_folder.replace("%USERNAME%", user)
        folder = wine.unix_path(windows_folder)
        menu = wine.unix_path(menu.replace("%USERNAME%", user))
        # Through cmd, which passes the line on as typed: NSIS takes /D=
        # only unquoted, and Wine would quote an argument with blanks.
        result = wine.run(["cmd", "/c", " ".join([wine.windows_path(installer), "/S"] + options)],
                          capture_output=True, timeout=300)
        check(result.returncode == 0, f"{name}: install status {result.returncode}")
        installed = sorted(str(p.relative_to(folder)) for p in folder.rglob("*"))
        check(installed == sorted(expected + ["Deinstallieren.exe"]),
              f"{name}: installed {set(installed) ^ set(expected + ['Deinstallieren.exe'])} differently")
        lnk = menu / "Mondlandung.lnk"
        check(lnk.is_file(), f"{name}: no Start-menu entry in {menu}")
        workdir = shortcut_working_dir(lnk)
        check(workdir is not None and wine.unix_path(workdir) == folder,
              f"{name}: the shortcut starts in {workdir}")
        entry = registry_values(wine, f"{hive}\\{key}", work)
        check(entry, f"{name}: not in the list of programs")
        check(entry.get("DisplayVersion") == version, f"{name}: DisplayVersion {entry.get('DisplayVersion')!r}")
        check(str(entry.get("DisplayIcon")).lower() == (windows_folder + "\\mondlandung.exe").lower(),
              f"{name}: DisplayIcon {entry.get('DisplayIcon')!r}")
        for flag in ("NoModify", "NoRepair"):
            check(entry.get(flag) == 1, f"{name}: {flag} {entry.get(flag)!r}")
        # The files and the uninstaller, in KiB.
        estimated = entry.get("EstimatedSize")
        check(isinstance(estimated, int) and size_kib <= estimated <= 1.1 * size_kib + 1024,
              f"{name}: EstimatedSize {estimated!r}, the files take {size_kib:.0f} KiB")
        check("Publisher" not in entry, f"{name}: a publisher nobody has named: {entry.get('Publisher')}")
        where = f"{name}, from the Start menu"
        window, game = start_from_shortcut(wine, lnk, host_build, reference, where)
        try:
            # While the game runs, the uninstaller removes nothing and says
            # so. Run in place (_?=, unquoted and last: through cmd, started
            # in the folder so that the program's name has no blank) so that
            # Wine waits for it and passes on its status.
            result = wine.run(["cmd", "/c", " ".join(["Deinstallieren.exe", "/S"] + options[:1]
                                                     + ["_?=" + windows_folder])],
                              cwd=folder, capture_output=True, timeout=PATIENCE)
            check(result.returncode == 2, f"{name}: uninstall beside the running game: status "
                  f"{result.returncode}, not 2 (aborted)")
            kept = sorted(str(p.relative_to(folder)) for p in folder.rglob("*"))
            check(kept == installed, f"{name}: uninstall beside the running game removed "
                  f"{sorted(set(installed) - set(kept))}")
            check(lnk.exists() and registry_has(wine, f"{hive}\\{key}"),
                  f"{name}: uninstall beside the running game removed its entries")
        finally:
            close_game(host_build, window, game, where)

        # As "Apps" starts it: the uninstaller copies itself away, starts the
        # copy and returns at once; the copy removes the entry under "Apps"
        # last.
        result = wine.run([folder / "Deinstallieren.exe", "/S"] + options[:1], capture_output=True,
                          timeout=PATIENCE)
        check(result.returncode == 0, f"{name}: uninstall status {result.returncode}")
        wait_until(lambda: not folder.exists() and not registry_has(wine, f"{hive}\\{key}"),
                   lambda: f"{name}: left "
                   + (f"{sorted(str(p.relative_to(folder)) for p in folder.rglob('*'))}"
                      if folder.exists() else "its entry under Apps"))
        check(not lnk.exists(), f"{name}: the Start-menu entry is still there")
    print(f"installer: silent install and uninstall, for the current user and for all users "
          f"(into {PLAYERS_FOLDER}), the entry under Apps complete, the game started from the Start menu, "
          f"no uninstall while it runs")


# ---------------------------------------------------------------- cpu

HZ = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """CPU time of a process so far, all its threads."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / HZ


def measured(wine, pid, seconds):
    """Shares of a core over SECONDS: the process's and the Wine server's."""
    p0, s0 = cpu_seconds(pid), cpu_seconds(wine.server.pid)
    time.sleep(seconds)
    p1, s1 = cpu_seconds(pid), cpu_seconds(wine.server.pid)
    return 100 * (p1 - p0) / seconds, 100 * (s1 - s0) / seconds


def paced_game(wine, folder, windows_folder, host_build):
    game = wine.popen([windows_folder + "\\mondlandung.exe"], cwd=folder, stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL)
    try:
        window = find_window(PATIENCE)
        wait_until(lambda: window_position(window) is not None, lambda: "the game's window has no place")
        geometry = xdotool("getwindowgeometry", window).split("Geometry: ")[-1]
        width = int(geometry.split("x")[0])
        xdotool("mousemove", "--window", window, width - START_FROM_RIGHT, START_Y, "click", "1")
        # Free fall from 50 000 m lasts about 45 s on the Moon: the whole
        # measurement lies within the flight.
        time.sleep(1)
        shares = measured(wine, game.pid, CPU_SECONDS)
        subprocess.run([str(host_build / "tests/e2e/wmclose"), window], check=True)
        game.wait(timeout=PATIENCE)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    return shares


def paced_minimal(wine, minimal):
    probe = wine.popen([minimal, "pace", CPU_SECONDS + 3], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, text=True)
    try:
        check(probe.stdout.readline().strip() == "started=1", "the minimal program did not start ticking")
        time.sleep(1)
        shares = measured(wine, probe.pid, CPU_SECONDS)
        rest = probe.communicate(timeout=60)[0]
    finally:
        if probe.poll() is None:
            probe.kill()
            probe.wait()
    ticks = re.search(r"ticks=(\d+)", rest)
    check(ticks and int(ticks.group(1)) > 0, f"the minimal program did not tick: {rest!r}")
    return shares


def test_cpu(wine, zip_file, minimal, host_build):
    windows_folder, folder = unpack_on_c(wine, zip_file)
    runs = []
    for i in range(CPU_REPEATS):
        # Alternating which one goes first.
        order = [("game", lambda: paced_game(wine, folder, windows_folder, host_build)),
                 ("minimal", lambda: paced_minimal(wine, minimal))]
        if i % 2:
            order.reverse()
        runs.append({name: run() for name, run in order})
    for i, run in enumerate(runs, 1):
        (gp, gs), (mp, ms) = run["game"], run["minimal"]
        print(f"cpu run {i}: game {gp:.2f} % + wineserver {gs:.2f} %, ticking minimal {mp:.2f} % + "
              f"wineserver {ms:.2f} % of a core, over {CPU_SECONDS} s each")
    game = sorted(r["game"][0] for r in runs)
    floor = sorted(r["minimal"][0] for r in runs)
    ratios = sorted(r["game"][0] / r["minimal"][0] for r in runs if r["minimal"][0] > 0)
    print(f"cpu: paced flight under Wine {game[len(game) // 2]:.2f} % of a core, the ticking minimal "
          f"program {floor[len(floor) // 2]:.2f} %; game / minimal "
          + " / ".join(f"{r:.2f}" for r in ratios) + " (process alone, each run)")


# ---------------------------------------------------------------- licences

RT_MANIFEST = 24


def pe_resource(exe, kind):
    """The first resource of type KIND in a PE file, as bytes (or None)."""
    data = exe.read_bytes()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    check(data[pe:pe + 4] == b"PE\0\0", f"{exe} is not a PE file")
    sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
    table = optional + optional_size
    for i in range(sections):
        _, size, rva, raw_size, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
        if rva <= resource_rva < rva + max(size, raw_size):
            base = raw + resource_rva - rva
            break
    else:
        return None

    def entries(offset):
        named, numbered = struct.unpack_from("<HH", data, base + offset + 12)
        for k in range(named + numbered):
            yield struct.unpack_from("<II", data, base + offset + 16 + 8 * k)

    def first_leaf(offset):
        for _, target in entries(offset):
            if target & 0x80000000:
                return first_leaf(target & 0x7FFFFFFF)
            data_rva, length = struct.unpack_from("<II", data, base + target)
            return data[base + data_rva - resource_rva:base + data_rva - resource_rva + length]
        return None

    for name, target in entries(0):
        if name == kind and target & 0x80000000:
            return first_leaf(target & 0x7FFFFFFF)
    return None


def test_manifest(exe):
    manifest = pe_resource(exe, RT_MANIFEST)
    check(manifest is not None, f"{exe.name} carries no manifest")
    text = manifest.decode("utf-8")
    # The common controls and the rights, and nothing else.
    check("<compatibility" not in text and "<application" not in text,
          "the manifest carries more than the common controls and the rights")
    check(re.search(r'name="Microsoft\.Windows\.Common-Controls"\s+version="6\.0\.0\.0"', text),
          "the manifest does not ask for the common controls 6.0.0.0")
    check('level="asInvoker"' in text and 'uiAccess="false"' in text, "the manifest asks for other rights")
    print(f"manifest: {exe.name} asks for common controls 6.0.0.0 and asInvoker, nothing else")


def test_licences(dist, qt_source):
    # Read as one line: the note wraps its sentences.
    notice = " ".join((dist / "Lizenzen/Qt-Quelltext.txt").read_text(encoding="utf-8").split())
    check(qt_source.name in notice, f"Lizenzen/Qt-Quelltext.txt does not name {qt_source.name}")
    check("neben diesem Download" in notice, "Lizenzen/Qt-Quelltext.txt does not say where the source lies")
    check(not re.search(r"https?://|www\.", notice), "Lizenzen/Qt-Quelltext.txt names an address")
    listing = subprocess.run(["tar", "-tJf", str(qt_source)], check=True, capture_output=True,
                             text=True).stdout.split()
    names = {Path(n).name for n in listing if not n.endswith("/")}
    wanted = [re.compile(r"qt6-base_.*\.orig\.tar\.xz"), re.compile(r"qt6-base_.*\.debian\.tar\.xz"),
              re.compile(r"qt6-base_.*\.dsc"), re.compile(r"qt6-base-mingw\.patch"),
              re.compile(r"windows\.sh"), re.compile(r"qt-source\.sh"), re.compile(r"LIESMICH\.txt")]
    for pattern in wanted:
        check(any(pattern.fullmatch(n) for n in names), f"{qt_source.name} lacks {pattern.pattern}: {sorted(names)}")
    for name in names:
        if name.endswith(".dsc") or name.endswith(".orig.tar.xz"):
            check(name.split("_")[1].split(".orig")[0].split(".dsc")[0] in notice,
                  f"Lizenzen/Qt-Quelltext.txt does not name the version of {name}")
    print(f"licences: {qt_source.name} holds {', '.join(sorted(names))}; the licence folder names it")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host-build", type=Path, required=True)
    parser.add_argument("--win-build", type=Path, required=True)
    parser.add_argument("--dist", type=Path, required=True)
    parser.add_argument("--zip", type=Path, required=True)
    parser.add_argument("--installer", type=Path, required=True)
    parser.add_argument("--qt-plugins", type=Path, required=True)
    parser.add_argument("--qt-source", type=Path, required=True)
    parser.add_argument("--screenshot", type=Path)
    parser.add_argument("--parts", default="licences,replay,window,installer,cpu",
                        help="which of licences, replay, window, installer, cpu to run (default: all)")
    args = parser.parse_args()
    parts = set(args.parts.split(","))

    with tempfile.TemporaryDirectory(prefix="mondlandung-wine-") as tmp:
        work = Path(tmp)
        use_german_locale(work)
        try:
            if "licences" in parts:
                test_licences(args.dist, args.qt_source)
                test_manifest(args.dist / "mondlandung.exe")
            wine = Wine(work / "prefix")
        except Failure as failure:
            print(f"FAIL: {failure}", file=sys.stderr)
            return 1
        try:
            # The replay tool beside the portable folder's DLLs, as the zip
            # would hold it, with the minimal platform it draws on there;
            # the minimal ticking program beside them too.
            replay_dir = work / "replay"
            shutil.copytree(args.dist, replay_dir)
            shutil.copy(args.win_build / "bin/mondlandung-replay.exe", replay_dir)
            shutil.copy(args.win_build / "bin/mondlandung-bench-minimal.exe", replay_dir)
            shutil.copy(args.qt_plugins / "platforms/qminimal.dll", replay_dir / "platforms")
            if "replay" in parts:
                test_replay(wine, args.host_build, replay_dir, work)
            if "window" in parts:
                flight = test_window(wine, args.host_build, args.zip, work)
                if args.screenshot:
                    shutil.copy(flight, args.screenshot)
            if "installer" in parts:
                test_installer(wine, args.installer, args.dist, args.host_build, work)
            if "cpu" in parts:
                test_cpu(wine, args.zip, replay_dir / "mondlandung-bench-minimal.exe", args.host_build)
        except Failure as failure:
            print(f"FAIL: {failure}", file=sys.stderr)
            return 1
        finally:
            wine.close()
    print("Windows tests passed")
    return 0


def use_german_locale(work):
    """A German UTF-8 locale for Wine and the Linux tools: Wine needs a
    UTF-8 one for folder names with umlauts, and takes the decimal comma
    from a German one. Generated into the work folder where the host has
    none."""
    have = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    if "de_DE.utf8" in have:
        return
    locales = work / "locales"
    locales.mkdir()
    result = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", str(locales / GERMAN)],
                            capture_output=True, text=True)
    # localedef warns (status 1) about the odd definition and still writes it.
    check((locales / GERMAN / "LC_CTYPE").exists(), f"localedef made no {GERMAN}: {result.stderr}")
    os.environ["LOCPATH"] = str(locales)


if __name__ == "__main__":
    sys.exit(main())
