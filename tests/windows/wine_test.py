#!/usr/bin/python3
"""The Windows build under Wine, on an X display (scripts/windows.sh test).

replay     every script the Linux tests play, through mondlandung-replay.exe
           and the Linux tool, in a German and the C locale: the same dumps,
           byte for byte, the same status and the same messages.
window     the game from the unpacked zip: its window, its pictures and
           instruments, Start, and closing it.
installer  silent install and uninstall, for the current user and for all.
"""

import argparse
import os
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
                        WINEDLLOVERRIDES="mscoree,mshtml=")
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
            for side in ("linux", "windows"):
                shot_dir = work / "shots" / side
                shot_dir.mkdir(parents=True, exist_ok=True)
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


def find_window(timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = xdotool("search", "--onlyvisible", "--name", "^Mondlandung$").split()
        if found:
            return found[0]
        time.sleep(0.2)
    raise Failure("no window called Mondlandung")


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


def test_window(wine, host_build, zip_file, work):
    unpacked = work / "zip"
    with zipfile.ZipFile(zip_file) as z:
        z.extractall(unpacked)
    folder = next(unpacked.iterdir())
    # What the game should look like at its start: the Linux tool's picture
    # of the same window, the same pictures and instruments.
    reference = work / "linux-start.png"
    subprocess.run([str(host_build / "tools/replay/mondlandung-replay")], input=f"shot {reference}\n".encode(),
                   check=True, env=dict(os.environ, LC_ALL="de_DE.UTF-8"))

    game = wine.popen([folder / "mondlandung.exe"], cwd=folder, stdout=subprocess.PIPE,
                      stderr=subprocess.PIPE, extra_env={"LC_ALL": "de_DE.UTF-8"})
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
        if game.poll() is None:
            game.kill()
            game.wait()
    check(game.returncode == 0, f"exit status {game.returncode} after closing")
    check(not out and not err, f"the game wrote {out + err!r}")
    print(f"window: {geometry}, drawn as on Linux (mean difference {difference:.3f}), Start flies, closes with 0")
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


def test_installer(wine, installer, dist):
    expected = sorted(str(p.relative_to(dist)) for p in dist.rglob("*"))
    key = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Mondlandung"
    modes = [("current user", [], "HKCU", r"C:\users\%USERNAME%\AppData\Local\Programs\Mondlandung",
              r"C:\users\%USERNAME%\AppData\Roaming\Microsoft\Windows\Start Menu\Programs"),
             ("all users", ["/AllUsers"], "HKLM", r"C:\Program Files\Mondlandung",
              r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs")]
    user = wine.run(["cmd", "/c", "echo %USERNAME%"], capture_output=True, text=True).stdout.strip()
    for name, options, hive, folder, menu in modes:
        folder = wine.unix_path(folder.replace("%USERNAME%", user))
        menu = wine.unix_path(menu.replace("%USERNAME%", user))
        result = wine.run([installer, "/S"] + options, capture_output=True, timeout=300)
        check(result.returncode == 0, f"{name}: install status {result.returncode}")
        installed = sorted(str(p.relative_to(folder)) for p in folder.rglob("*"))
        check(installed == sorted(expected + ["Deinstallieren.exe"]),
              f"{name}: installed {set(installed) ^ set(expected + ['Deinstallieren.exe'])} differently")
        lnk = menu / "Mondlandung.lnk"
        check(lnk.is_file(), f"{name}: no Start-menu entry in {menu}")
        workdir = shortcut_working_dir(lnk)
        check(workdir is not None and wine.unix_path(workdir) == folder,
              f"{name}: the shortcut starts in {workdir}")
        check(registry_has(wine, f"{hive}\\{key}"), f"{name}: not in the list of programs")

        result = wine.run([folder / "Deinstallieren.exe", "/S"] + options, capture_output=True,
                          timeout=300)
        check(result.returncode == 0, f"{name}: uninstall status {result.returncode}")
        # The uninstaller copies itself away and runs from there; it is done
        # when the folder is.
        deadline = time.monotonic() + 60
        while folder.exists() and time.monotonic() < deadline:
            time.sleep(0.5)
        check(not folder.exists(), f"{name}: left {sorted(p.name for p in folder.rglob('*'))}")
        check(not lnk.exists(), f"{name}: the Start-menu entry is still there")
        check(not registry_has(wine, f"{hive}\\{key}"), f"{name}: still in the list of programs")
    print("installer: silent install and uninstall, for the current user and for all users")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host-build", type=Path, required=True)
    parser.add_argument("--win-build", type=Path, required=True)
    parser.add_argument("--dist", type=Path, required=True)
    parser.add_argument("--zip", type=Path, required=True)
    parser.add_argument("--installer", type=Path, required=True)
    parser.add_argument("--qt-plugins", type=Path, required=True)
    parser.add_argument("--screenshot", type=Path)
    parser.add_argument("--parts", default="replay,window,installer",
                        help="which of replay, window, installer to run (default: all)")
    args = parser.parse_args()
    parts = set(args.parts.split(","))

    with tempfile.TemporaryDirectory(prefix="mondlandung-wine-") as tmp:
        work = Path(tmp)
        wine = Wine(work / "prefix")
        try:
            # The replay tool beside the portable folder's DLLs, as the zip
            # would hold it, with the minimal platform it draws on there.
            replay_dir = work / "replay"
            shutil.copytree(args.dist, replay_dir)
            shutil.copy(args.win_build / "bin/mondlandung-replay.exe", replay_dir)
            shutil.copy(args.qt_plugins / "platforms/qminimal.dll", replay_dir / "platforms")
            if "replay" in parts:
                test_replay(wine, args.host_build, replay_dir, work)
            if "window" in parts:
                flight = test_window(wine, args.host_build, args.zip, work)
                if args.screenshot:
                    shutil.copy(flight, args.screenshot)
            if "installer" in parts:
                test_installer(wine, args.installer, args.dist)
        except Failure as failure:
            print(f"FAIL: {failure}", file=sys.stderr)
            return 1
        finally:
            wine.close()
    print("Windows tests passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
