#!/usr/bin/python3
"""Regenerate every picture under assets/ (deterministic: fixed seeds).

Usage: /usr/bin/python3 tools/assetgen/assetgen.py [--out assets] [--only NAME ...]
NAME is one of: sprites, icons, mars, venus, moon.
"""
import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import icons    # noqa: E402
import mars     # noqa: E402
import moon     # noqa: E402
import sprites  # noqa: E402
import venus    # noqa: E402

STEPS = {
    "sprites": lambda out: sprites.make_all(out),
    "icons": lambda out: icons.make_all(out),
    "mars": lambda out: mars.make(out),
    "venus": lambda out: venus.make(out),
    "moon": lambda out: moon.make(out),
}


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--out", default=os.path.normpath(os.path.join(HERE, "..", "..", "assets")))
    ap.add_argument("--only", nargs="*", choices=sorted(STEPS), default=None)
    args = ap.parse_args()
    os.makedirs(os.path.join(args.out, "icons"), exist_ok=True)
    import numpy
    import PIL
    print(f"Python {sys.version.split()[0]}, Pillow {PIL.__version__}, NumPy {numpy.__version__}")
    t_all = time.time()
    for name in (args.only or list(STEPS)):
        t = time.time()
        print(f"{name} ...", flush=True)
        STEPS[name](args.out)
        print(f"{name}: {time.time() - t:.1f}s", flush=True)
    print(f"all done in {time.time() - t_all:.1f}s")


if __name__ == "__main__":
    main()
