#!/usr/bin/python3
"""The replay scripts for the browser test (scripts/web.sh test), and the
comparison of what the browser printed with what the Linux tool prints.

collect  plays the Linux tests that save their scripts (as the Windows test
         does), then every script through the Linux tool in each locale;
         writes corpus.json: the scripts and the Linux results.
compare  reads the browser's results (same shape) and checks them against
         corpus.json: the same status, the same dumps byte for byte, the
         same messages.
"""

import argparse
import base64
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "windows"))
import wine_test  # noqa: E402  (the scripts and the comparable messages, shared)

LOCALES = wine_test.LOCALES


def shots_in_tmp(script, tag):
    """Shots go to one name in /tmp on both sides, which each has: the
    test's own temporary folders are gone by now."""
    lines = []
    count = 0
    for line in script.split(b"\n"):
        if line.startswith(b"shot /tmp/") and line.endswith(b".png") and b"\0" not in line:
            line = f"shot /tmp/mondlandung-web-{tag}-{count}.png".encode()
            count += 1
        lines.append(line)
    return b"\n".join(lines), count


def collect(host_build, out):
    host_build = host_build.resolve()  # the tests run in a folder of their own
    out.mkdir(parents=True, exist_ok=True)
    tool = host_build / "tools/replay/mondlandung-replay"
    entries = []
    with tempfile.TemporaryDirectory(prefix="mondlandung-web-corpus-") as tmp:
        scripts = wine_test.collect_scripts(host_build, Path(tmp))
        tag = os.getpid()
        for script_file in scripts:
            script, shots = shots_in_tmp(script_file.read_bytes(), tag)
            results = {}
            for locale in LOCALES:
                run = subprocess.run([str(tool)], input=script, capture_output=True, timeout=600,
                                     env=dict(os.environ, LC_ALL=locale))
                results[locale] = {"status": run.returncode,
                                   "out": base64.b64encode(run.stdout).decode(),
                                   "err": base64.b64encode(run.stderr).decode()}
            for n in range(shots):
                Path(f"/tmp/mondlandung-web-{tag}-{n}.png").unlink(missing_ok=True)
            entries.append({"name": script_file.name, "script": base64.b64encode(script).decode(),
                            "results": results})
    (out / "corpus.json").write_text(json.dumps({"locales": LOCALES, "scripts": entries}))
    print(f"replay: {len(entries)} scripts, Linux dumps in {len(LOCALES)} locales")


def refused_by_file_system(err):
    """Linux refused a shot for a reason of its own file system (/dev/full,
    /proc, a name too long). The program in the browser writes into a file
    system in its memory, which has none of these and takes the shot."""
    return wine_test.comparable_errors(err) != err.split(b"\n")


def compare(corpus, browser):
    linux = json.loads((corpus / "corpus.json").read_text())
    seen = json.loads(browser.read_text())
    failures = []
    going_on = set()
    for entry in linux["scripts"]:
        for locale in linux["locales"]:
            where = f"{entry['name']}, LC_ALL={locale}"
            mine = entry["results"][locale]
            theirs = seen.get(entry["name"], {}).get(locale)
            if theirs is None:
                failures.append(f"{where}: not played in the browser")
                continue
            if (theirs["status"] == 0 and mine["status"] != 0
                    and refused_by_file_system(base64.b64decode(mine["err"]))):
                # Linux stops there, the browser goes on: the same dumps up to there.
                going_on.add(entry["name"])
                if not base64.b64decode(theirs["out"]).startswith(base64.b64decode(mine["out"])):
                    failures.append(f"{where}: the dumps differ before the shot Linux refuses")
                continue
            if theirs["status"] != mine["status"]:
                failures.append(f"{where}: status {theirs['status']} in the browser, {mine['status']} on Linux")
            if base64.b64decode(theirs["out"]) != base64.b64decode(mine["out"]):
                failures.append(f"{where}: the dumps differ")
            if (wine_test.comparable_errors(base64.b64decode(theirs["err"]))
                    != wine_test.comparable_errors(base64.b64decode(mine["err"]))):
                failures.append(f"{where}: messages differ:\n{base64.b64decode(theirs['err'])!r}\n"
                                f"{base64.b64decode(mine['err'])!r}")
    for failure in failures[:20]:
        print(f"FAIL: {failure}", file=sys.stderr)
    if failures:
        print(f"replay: {len(failures)} differences", file=sys.stderr)
        return 1
    print(f"replay: {len(linux['scripts'])} scripts x {len(linux['locales'])} locales, "
          "the same dumps in the browser as on Linux; "
          f"{len(going_on)} of them write a shot where Linux' file system refuses it, "
          "and go on in the browser's: the same dumps up to there")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["collect", "compare"])
    parser.add_argument("--host-build", type=Path)
    parser.add_argument("--corpus", type=Path, required=True)
    parser.add_argument("--browser", type=Path, help="the browser's results (compare)")
    args = parser.parse_args()
    if args.mode == "collect":
        collect(args.host_build, args.corpus)
        return 0
    return compare(args.corpus, args.browser)


if __name__ == "__main__":
    sys.exit(main())
