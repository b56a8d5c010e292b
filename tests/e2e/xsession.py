"""An X display of its own (Xvfb, optionally with a window manager or
weston's XWayland on top) and the game's window on it, seen from outside
as a player sees it: client area, published frame, pixels."""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77  # ctest's SKIP_RETURN_CODE
# Seconds any wait for the game, the server or the desktop may take: long
# enough for a loaded two-core machine, so that it only catches a hang.
PATIENCE = 60.0

OUTER = (989, 833)
DESIGN = (973, 795)
# The form's own colour, which the X server fills an area the window
# gained with until the game has painted there.
FORM_COLOUR = (240, 240, 240)
BUTTON_OUTLINE = (171, 171, 171)
# The focused button's edge is the outer ring of its focus mark instead.
FOCUS_OUTLINE = (10, 50, 110)
# The readouts of time, height, velocity and fuel (x0, y0, x1, y1), kept at
# the top left whatever the window's size, and how many of their pixels a
# new step changes at the least.
READOUTS = (25, 35, 345, 165)
READOUTS_CHANGED = 100
# Brightest channel of the sky around the buttons, and of a button's face.
SKY_BELOW = 60
BUTTON_ABOVE = 150
#              left top  width height
BUTTONS = {"Start": (703, 181, 233, 56), "Reset": (703, 243, 233, 56),
           "Planeten ändern": (703, 119, 233, 56), "Fallschirm": (705, 340, 233, 56),
           "Triebwerk": (703, 402, 233, 56), "Hilfe": (768, 24, 96, 65)}


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def skip(message):
    print("SKIP: " + message)
    sys.exit(SKIP)


def need(*programs):
    for program in programs:
        if not shutil.which(program):
            skip("%s is not installed" % program)


def run(*args, env=None, check=True):
    result = subprocess.run([str(a) for a in args], capture_output=True, text=True, timeout=120, env=env)
    if check and result.returncode != 0:
        fail("%s: %s" % (" ".join(map(str, args[:3])), result.stderr.strip()))
    return result.stdout


class Display:
    """An Xvfb server on a free display number, and what runs on it."""

    def __init__(self, width, height, screens=1):
        self.work = tempfile.mkdtemp(prefix="mondlandung-x-")
        self.children = []
        self.games = []  # killed on close if still running
        read, write = os.pipe()
        layout = []
        for number in range(screens):
            layout += ["-screen", str(number), "%dx%dx24" % (width, height)]
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), *layout,
                                      "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                                     stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            fail("Xvfb did not start")
        self.name = ":" + number
        # Whether a compositor puts the windows on the screen: then the
        # screen, not a window's own pixels, shows what the player sees.
        self.composited = False
        self.env = dict(os.environ, DISPLAY=self.name, LC_ALL="C.UTF-8")
        for variable in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"):
            self.env.pop(variable, None)

    def start(self, args, env=None, log=None):
        out = open(os.path.join(self.work, log), "wb") if log else subprocess.DEVNULL
        proc = subprocess.Popen(args, env=env or self.env, stdout=out, stderr=out, cwd=self.work)
        self.children.append(proc)
        return proc

    def x(self, *args, check=True):
        return run(*args, env=self.env, check=check)

    def wait_for_wm(self, what):
        # The check window comes first; the hints it supports, last.
        wait_for(lambda: "window id" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)
                 and "_NET_FRAME_EXTENTS" in self.x("xprop", "-root", "_NET_SUPPORTED", check=False),
                 "%s did not come up" % what)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        for game in self.games:
            game.kill()
        for proc in reversed(self.children + [self.xvfb]):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        shutil.rmtree(self.work, ignore_errors=True)


def wait_for(ready, failure, bound=PATIENCE, pause=0.05):
    """Polls READY() until it gives something true, and returns that; fails
    with FAILURE (a text, or a function giving one) after BOUND seconds."""
    deadline = time.time() + bound
    while True:
        seen = ready()
        if seen:
            return seen
        if time.time() > deadline:
            fail(failure() if callable(failure) else failure)
        time.sleep(pause)


def start_watching(display, window=None, env=None, log="watch.log"):
    """tests/e2e/xwatch on DISPLAY, logging into LOG: the top-level
    windows, or the one WINDOW wherever it lies. The log's path and the
    watcher, once it watches."""
    watch = os.path.join(display.work, log)
    watcher = display.start([os.environ["MONDLANDUNG_XWATCH"]] + ([window] if window else []), env=env, log=log)
    wait_for(lambda: os.path.getsize(watch) > 0, "the watcher did not start")
    return watch, watcher


WM_COMMANDS = {"openbox": ["openbox", "--sm-disable"],
               "xfwm4": ["xfwm4", "--replace", "--sm-client-disable", "--compositor=off"],
               "xfwm4_compositor": ["xfwm4", "--replace", "--sm-client-disable", "--compositor=on"],
               "icewm": ["icewm"],
               "metacity": ["dbus-run-session", "--", "metacity", "--sm-disable"],
               "fluxbox": ["fluxbox"],
               "mutter": ["dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"]}


# Desktops of a window manager and a compositor of its own kind beside it:
# the window manager's name, and the compositor's command (picom's
# XRender backend draws on Xvfb, which has no OpenGL).
COMPOSITORS = {"picom": ("openbox", ["picom", "--backend", "xrender", "--config", "/dev/null"])}
# The desktops that composite, by the compositor they bring along or of
# their own window manager.
COMPOSITING = {"picom", "xfwm4_compositor", "metacity", "mutter"}


def need_window_manager(name):
    """Skips when the window manager NAME (or the desktop of that name:
    a window manager and a compositor) or a tool the checks use is missing."""
    wm, compositor = COMPOSITORS.get(name, (name, []))
    programs = [word for word in WM_COMMANDS[wm] + compositor[:1] if not word.startswith("-")]
    need("Xvfb", "xprop", "xwininfo", "xdotool", "xwd", "convert", *programs)


def window_manager(name, width=1600, height=1200):
    """A Display with the window manager NAME running on it."""
    need_window_manager(name)
    display = Display(width, height)
    start_window_manager(display, name)
    return display


def start_window_manager(display, name):
    """Starts the window manager NAME (with its compositor, for a desktop
    of COMPOSITORS) on DISPLAY and waits for it; its process."""
    wm_name, compositor = COMPOSITORS.get(name, (name, None))
    wm = display.start(WM_COMMANDS[wm_name], log=wm_name + ".log")
    display.wait_for_wm(wm_name)
    if compositor:
        display.start(compositor, log=name + ".log")
    if name in COMPOSITING:
        wait_for(lambda: compositor_running(display), "%s: no compositor came up" % name)
        display.composited = True
    return wm


def compositor_running(display):
    """Whether a compositor owns the screen's compositing selection
    (_NET_WM_CM_S0), asked through Xlib."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.name.encode())
    if not connection:
        fail("cannot open display %s" % display.name)
    try:
        return x11.XGetSelectionOwner(connection, x11.XInternAtom(connection, b"_NET_WM_CM_S0", 0)) != 0
    finally:
        x11.XCloseDisplay(connection)


def weston(width=1800, height=1400):
    """weston on an Xvfb (its X11 backend) with XWayland: the Display, and
    the environment that puts a program onto XWayland."""
    need("Xvfb", "weston", "Xwayland", "xprop", "xwininfo", "xdotool", "xwd", "convert")
    display = Display(width, height)
    runtime = os.path.join(display.work, "runtime")
    os.mkdir(runtime, 0o700)
    config = os.path.join(display.work, "weston.ini")
    with open(config, "w") as f:
        f.write("[core]\nxwayland=true\nidle-time=0\n[shell]\npanel-position=none\n")
    log = os.path.join(display.work, "weston.log")
    socket = "mondlandung-" + display.name[1:]
    env = dict(display.env, XDG_RUNTIME_DIR=runtime)
    display.start(["weston", "--backend=x11-backend.so", "--socket=" + socket, "--use-pixman",
                   "--width=%d" % (width - 100), "--height=%d" % (height - 100), "--config=" + config,
                   "--log=" + log], env=env)
    deadline = time.time() + PATIENCE
    xwayland = None
    while not xwayland and time.time() < deadline:
        time.sleep(0.1)
        if os.path.exists(log):
            with open(log) as f:
                for line in f:
                    if "xserver listening on display" in line:
                        xwayland = line.rsplit(" ", 1)[1].strip()
    if not xwayland:
        display.close()
        fail("weston started no XWayland")
    # The game on XWayland: an X client of weston's window manager.
    env = dict(env, DISPLAY=xwayland)
    env.pop("WAYLAND_DISPLAY", None)
    return display, env


class Game:
    """The game running on a display, and its top-level window."""

    def __init__(self, display, game, env=None):
        self.display = display
        self.env = env or display.env
        self.err = os.path.join(display.work, "game.err")
        with open(self.err, "wb") as err:
            self.proc = subprocess.Popen([game], cwd=display.work, env=self.env, stderr=err)
        display.games.append(self)  # once there is a process to end
        self.window = ""
        deadline = time.time() + PATIENCE
        while not self.window and time.time() < deadline and self.proc.poll() is None:
            self.window = self.x("xdotool", "search", "--onlyvisible", "--pid", self.proc.pid,
                                 "--name", "^Mondlandung$", check=False).split("\n")[0]
            if not self.window:
                time.sleep(0.05)
        if not self.window:
            with open(self.err, "rb") as err:
                fail("no window (game status %s, stderr %r)" % (self.proc.poll(), err.read()[:500]))
        # The size it is mapped with: what the player sees first, whenever
        # the desktop gets round to publishing its frame.
        self.first_client = self.client()

    def x(self, *args, check=True):
        return run(*args, env=self.env, check=check)

    def client(self, check=True):
        """(x, y, width, height) of the client area on the root window; None
        without CHECK when the window is gone."""
        info = {}
        for line in self.x("xwininfo", "-id", self.window, check=check).splitlines():
            key, _, value = line.strip().partition(":")
            info[key] = value.strip()
        if not check and "Width" not in info:
            return None
        return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
                int(info["Width"]), int(info["Height"]))

    def focused(self):
        return self.x("xdotool", "getwindowfocus", check=False).strip() == self.window

    def take_focus(self):
        """Gives the window the input focus back when another window took it
        (fluxbox focuses the message its wallpaper setter may open late):
        the focused button's ring is part of the picture."""
        if not self.focused():
            self.x("xdotool", "windowfocus", self.window, check=False)

    def frame(self):
        """The published frame (left, right, top, bottom), None if none."""
        out = self.x("xprop", "-id", self.window, "_NET_FRAME_EXTENTS", check=False)
        if "=" not in out:
            return None
        return tuple(int(v) for v in out.split("=", 1)[1].split(","))

    def published_frame(self, when):
        """The frame, once the window manager has published it (some do so
        a while after mapping the window)."""
        return wait_for(self.frame, "%s: the window manager publishes no frame extents" % when)

    def outer(self):
        _, _, width, height = self.client()
        left, right, top, bottom = self.frame() or (0, 0, 0, 0)
        return width + left + right, height + top + bottom

    def settle(self, when, want=OUTER, bound=PATIENCE, size=None):
        """Waits up to BOUND seconds for the outer size WANT (or the client
        size SIZE), then checks it stays there."""
        measure = (lambda: self.client()[2:]) if size else self.outer
        want = size or want
        deadline = time.time() + bound
        seen = measure()
        while seen != want and time.time() < deadline:
            time.sleep(0.02)
            seen = measure()
        if seen != want:
            fail("%s: window is %dx%d, not %dx%d within %.1f s" % (when, *seen, *want, bound))
        time.sleep(0.4)
        seen = measure()
        if seen != want:
            fail("%s: window left %dx%d for %dx%d" % (when, *want, *seen))

    def shot(self):
        return Shot(self)

    def click(self, x, y):
        self.x("xdotool", "mousemove", "--window", self.window, x, y, "click", 1)

    def close(self):
        """Closes the window as the close button does; the game must end
        with status 0 and nothing on stderr."""
        self.x(os.environ["MONDLANDUNG_WMCLOSE"], self.window)
        try:
            status = self.proc.wait(timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            fail("closing the window did not end the game")
        if status != 0:
            fail("exit status %d after closing" % status)
        with open(self.err, "rb") as err:
            text = err.read()
        if text:
            fail("the game wrote to stderr: %r" % text[:500])

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


class ShotFailed(Exception):
    pass


# The screen cannot be read while a compositor's window changes (BadMatch):
# read again at once, a few times.
ROOT_SHOT_TRIES = 5


class Shot:
    """A screenshot of the game's client area as RGB rows: the window's own
    pixels, or under a compositor, what the screen shows there."""

    def __init__(self, game):
        crop, where = [], None
        if getattr(game, "display", None) and game.display.composited:
            where = game.client()
            for _ in range(ROOT_SHOT_TRIES):
                xwd = subprocess.run(["xwd", "-silent", "-root"], capture_output=True, timeout=60, env=game.env)
                if xwd.returncode == 0:
                    break
            # Cut out where the window was before and after the picture.
            if where != game.client():
                raise ShotFailed("the window moved or changed its size")
            crop = ["-crop", "%dx%d%+d%+d" % (*where[2:], *where[:2]), "+repage"]
        else:
            xwd = subprocess.run(["xwd", "-silent", "-id", game.window], capture_output=True, timeout=60,
                                 env=game.env)
        if xwd.returncode != 0:
            # The server refuses to read a window that reaches off the screen,
            # and now and then the screen while a window changes its size.
            raise ShotFailed(xwd.stderr.decode(errors="replace").strip())
        xwd = xwd.stdout
        data = subprocess.run(["convert", "xwd:-", *crop, "-depth", "8", "ppm:-"], input=xwd,
                              capture_output=True, timeout=60, check=True).stdout
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":  # a comment: the window's name
                pos = data.index(b"\n", pos)
                continue
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            fields.append(data[start:pos])
        pos += 1
        if fields[0] != b"P6" or fields[3] != b"255":
            fail("screenshot is no 8-bit PPM: %r" % fields)
        self.width, self.height = int(fields[1]), int(fields[2])
        if where and (self.width, self.height) != where[2:]:
            raise ShotFailed("the window reaches off the screen")
        self.pixels = data[pos:]
        self.taken = time.time()

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def save(self, path):
        with open(path, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (self.width, self.height) + self.pixels)

    def differing(self, other, x0, y0, x1, y1):
        return sum(self.pixel(x, y) != other.pixel(x, y) for y in range(y0, y1) for x in range(x0, x1))

    def share(self, colours, x0, y0, x1, y1):
        """Share of the pixels in a box that have one of COLOURS."""
        pixels = [self.pixel(x, y) for y in range(y0, y1) for x in range(x0, x1)]
        return sum(p in colours for p in pixels) / max(1, len(pixels))

    def unpainted(self, x0, y0, x1, y1):
        """Share of pure black or white pixels, or of the form's colour, in a
        box: what an area shows that the game has not painted."""
        return self.share(((0, 0, 0), (255, 255, 255), FORM_COLOUR), x0, y0, x1, y1)


class AnchorsMissing(Exception):
    pass


def check_anchors(shot, when, scale=1.0, quiet=False):
    """Each right-hand button's outline where the anchors put it: its stored
    place plus the client width's difference from the design width, all
    in the window's scale. Scaled by a fraction, a one-pixel outline blends
    with the face or the sky beside it: there the edge is the step from
    the dark sky to the light button within four pixels of its place."""
    blended = abs(scale - 1.0) > 0.001
    logical_width = round(shot.width / scale)
    dx = logical_width - DESIGN[0]
    for name, (left, top, width, height) in BUTTONS.items():
        edges = [int(round((left + dx) * scale)), int(round((left + dx + width) * scale)) - 1]
        for x in edges:
            rows = range(int((top + 10) * scale), int((top + height - 10) * scale))
            if blended:
                hits = sum(_step(shot, x, y) for y in rows)
            else:
                hits = sum(any(_outline(shot.pixel(xx, y)) for xx in (x - 1, x, x + 1)) for y in rows)
            if hits < 0.9 * len(rows):
                if quiet:
                    raise AnchorsMissing()
                fail("%s: %s button has no edge at x=%d (client %dx%d)" % (when, name, x, shot.width, shot.height))


def painted_with_anchors(game, when, scale=1.0):
    """The window's picture with the anchors applied, allowing for a
    picture still being decoded for a new size or a window just mapped."""
    deadline = time.time() + PATIENCE
    while True:
        last = time.time() > deadline
        try:
            shot = game.shot()
            check_anchors(shot, when, scale, quiet=not last)
            return shot
        except (AnchorsMissing, ShotFailed) as e:
            if last:
                fail("%s: no screenshot: %s" % (when, e))
            time.sleep(0.2)


def readouts_changed(game, since, when):
    """A screenshot whose readouts differ from those of SINCE: the flight's
    simulated time has gone on."""
    def changed():
        try:
            shot = game.shot()
        except ShotFailed:
            return None
        return shot if shot.differing(since, *READOUTS) >= READOUTS_CHANGED else None
    return wait_for(changed, "%s: the readouts stay as they were: the flight does not go on" % when, pause=0.1)


def _step(shot, x, y):
    # Four pixels: the focused button's dark outer ring lies between the
    # sky and its white inner ring.
    seen = [max(shot.pixel(xx, y)) for xx in range(x - 4, x + 5)]
    return min(seen) < SKY_BELOW and max(seen) >= BUTTON_ABOVE


def _outline(p):
    return any(all(abs(c - o) <= 24 for c, o in zip(p, edge)) for edge in (BUTTON_OUTLINE, FOCUS_OUTLINE))
