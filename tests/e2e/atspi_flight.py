#!/usr/bin/python3
"""What a screen reader learns of a flight, read through AT-SPI from the
real window: the controls in screen order, named by their text, nothing
hidden or empty, the instruments with their values, few events per step,
and the landing message announced.

    atspi_flight.py GAME
Runs inside a session bus with the accessibility bus started (see
atspi_test.sh). Exit 0: all good, 1: a check failed, 77: cannot check here.
"""
import os
import subprocess
import sys
import time

try:
    import pyatspi
    from gi.repository import GLib
except ImportError:
    print("SKIP: python3-pyatspi is not installed")
    sys.exit(77)

STEP_S = 0.1
# Seconds any wait for the game may take: long enough for a loaded machine,
# so that it only catches a hang.
PATIENCE = 60.0
# Simulated seconds of flight over which the events are counted.
COUNTED_S = 3.0
# A flight step rewrites the readouts and the instruments; more than this
# many events per step floods a screen reader.
MOST_EVENTS_PER_STEP = 4
LANDED = "Herzlichen Glückwunsch ! Die Landung war erfolgreich"

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def find_app(pid, timeout=PATIENCE):
    end = time.time() + timeout
    while time.time() < end:
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    return None


def children(acc):
    return [c for c in acc if c is not None]


def role(acc):
    return acc.getRoleName()


def actions(acc):
    try:
        a = acc.queryAction()
    except NotImplementedError:
        return []
    return [a.getName(i) for i in range(a.nActions)]


def value(acc):
    try:
        return acc.queryValue().currentValue
    except NotImplementedError:
        return None


def dump(window):
    for c in children(window):
        print("     %-14s %-40r value=%s actions=%s" % (role(c), c.name, value(c), ",".join(actions(c))))


def by_name(window, name):
    return next((c for c in children(window) if c.name == name), None)


def wait_for(ready, bound=PATIENCE):
    """Polls READY() until it gives something true, at most BOUND seconds;
    returns its last answer."""
    deadline = time.time() + bound
    seen = ready()
    while not seen and time.time() < deadline:
        time.sleep(0.1)
        seen = ready()
    return seen


def run_loop(done, events, source_filter, bound=PATIENCE):
    """Collects the game's events until DONE() is true (asked every 100 ms),
    at most BOUND seconds."""
    def listener(e):
        try:
            if e.host_application and e.host_application.get_process_id() == source_filter:
                events.append((e.type, e.source.name if e.source else "", e.source.getRoleName() if e.source else ""))
        except Exception:
            pass
    deadline = time.time() + bound

    def poll():
        if done() or time.time() > deadline:
            pyatspi.Registry.stop()
            return False
        return True
    pyatspi.Registry.registerEventListener(listener, "object", "window")
    GLib.timeout_add(100, poll)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(listener, "object", "window")


def flight_time(window):
    """The simulated time the time readout shows, in seconds; None if none."""
    for c in children(window):
        if c.name.startswith("Zeit: ") and c.name.endswith(" s"):
            try:
                return float(c.name[len("Zeit: "):-len(" s")].replace(",", "."))
            except ValueError:
                return None
    return None


def main():
    game = subprocess.Popen([sys.argv[1]], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                            stderr=subprocess.PIPE)
    try:
        app = find_app(game.pid)
        if app is None:
            print("SKIP: the game did not appear on the accessibility bus")
            return 77
        window = children(app)[0]
        check(window.name == "Mondlandung", "the window is called Mondlandung (%r)" % window.name)
        # readouts in screen order, named by their text
        readouts = ["Zeit: 0,0 s", "Höhe über Oberfläche: 50000 m", "Geschwindigkeit: 1000 m/s",
                    "Treibstoff: 10000 l"]
        wait_for(lambda: all(r in [c.name for c in children(window)] for r in readouts))
        print("   at start:")
        dump(window)
        items = children(window)
        names = [c.name for c in items]

        found = [names.index(r) if r in names else -1 for r in readouts]
        check(-1 not in found and found == sorted(found), "readouts time, height, velocity, fuel in this order")
        check(all(role(items[i]) == "label" for i in found if i >= 0), "readouts are labels")

        # nothing nameless, empty or hidden
        check(all(c.name.strip() for c in items), "every item has a name")
        check(not [c for c in items if role(c) in ("filler", "image", "unknown", "panel")],
              "no filler or picture items: %s" % [role(c) for c in items if role(c) in ("filler", "image", "unknown", "panel")])
        check(not [c for c in items if role(c) in ("entry", "text") ], "nothing of the hidden console")
        check(all(c.getState().contains(pyatspi.STATE_SHOWING) for c in items), "every item is showing")

        # instruments: indicator or progress bar with a value
        for name in ("Geschwindigkeit in km/s", "Fortschritt in %", "Treibstoffvorrat in l"):
            acc = by_name(window, name)
            check(acc is not None and role(acc) in ("progress bar", "level bar") and value(acc) is not None,
                  "%s is a progress bar with a value" % name)

        # a flight: events per step, counted over steps the flight has
        # really made (the readout tells), after those that start it
        start = by_name(window, "Start")
        start.queryAction().doAction(0)
        flying = wait_for(lambda: (flight_time(window) or 0) > 0)
        check(bool(flying), "Start starts the flight")
        events = []
        begun = flight_time(window) or 0
        run_loop(lambda: (flight_time(window) or 0) >= begun + COUNTED_S, events, game.pid)
        steps = round(((flight_time(window) or 0) - begun) / STEP_S)
        per_step = len(events) / max(1, steps)
        kinds = {}
        for e in events:
            kinds[e[:2]] = kinds.get(e[:2], 0) + 1
        print("   %d events in %d steps: %s" % (len(events), steps, sorted(kinds.items(), key=lambda kv: -kv[1])[:8]))
        check(steps >= COUNTED_S / STEP_S, "the flight goes on (%d steps counted)" % steps)
        check(per_step <= MOST_EVENTS_PER_STEP, "%.1f events per step (at most %d)" % (per_step, MOST_EVENTS_PER_STEP))
        check(not [e for e in events if e[1].startswith("Treibstoff")], "the unchanged fuel readout sends nothing")

        # the console: shown by a click into its hidden area, edit and button told apart
        wid = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(game.pid), "--name", "^Mondlandung$"],
                             capture_output=True, text=True).stdout.split()
        subprocess.run(["xdotool", "mousemove", "--window", wid[0], "291", "393", "click", "1"], check=True)
        wait_for(lambda: by_name(window, "Eingabe"))
        items = children(window)
        edits = [c for c in items if role(c) in ("entry", "text")]
        check(len(edits) == 1, "the shown console is one edit field")
        button = by_name(window, "Eingabe")
        check(button is not None and role(button) in ("push button", "button"), "its button is \"Eingabe\"")
        if edits and button:
            check(edits[0].name != button.name, "edit (%r) and button (%r) named apart" % (edits[0].name, button.name))
            edits[0].queryEditableText().setTextContents("jox")
            events = []
            button.queryAction().doAction(0)
            run_loop(lambda: any(e[1] == LANDED and e[2] in ("notification", "alert") for e in events),
                     events, game.pid)
            announced = [e for e in events if e[1] == LANDED]
            print("   on landing: %s" % sorted(set(announced)))
            check(any(e[2] in ("notification", "alert") for e in announced),
                  "the landing message comes as a notification")
            check(any(e[0] in ("object:state-changed:showing", "object:children-changed:add") for e in announced)
                  or any(e[0].startswith("object:children-changed:add") for e in events),
                  "the landing message appears as a new item")
            items = children(window)
            check(not [c for c in items if role(c) in ("entry", "text")], "the console is gone again")
        print("   after landing:")
        dump(window)
    finally:
        game.terminate()
        try:
            _, err = game.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            game.kill()
            _, err = game.communicate()
    check(not err, "nothing on stderr (%r)" % err[:200])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
