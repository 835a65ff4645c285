#!/usr/bin/env python3
"""Starts the emulator again and again under Xvfb and checks that each start
shows its first page on the window's screen in time.

For each start: waits for the trace line of the first page's present, waits
the allowed time more (300 ms by default), grabs the window's screen area
from the X server and counts a start as good when that area is not black.
A start whose first frame was lost stays black until the next composition.

  tools/idle/first-page-starts.py [--build build-release] [--starts 100]
                                  [--within-ms 300] [--model Quillonex7]
                                  [--fresh-store]

With --fresh-store the model's store file is deleted before each start, so
that every start is a first start (the store created).

Needs Xvfb, xdotool and ImageMagick's import. No NMEA 2000 bus is connected.
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

from xvfb import start_xvfb

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCREEN_LEFT, SCREEN_TOP, SCREEN_WIDTH, SCREEN_HEIGHT = 131, 152, 800, 480




def window_origin(env, pid):
    """The emulator window's top left corner on the root window, or None."""
    found = subprocess.run(["xdotool", "search", "--pid", str(pid)], env=env, capture_output=True, text=True)
    for window in found.stdout.split():
        geometry = subprocess.run(
            ["xdotool", "getwindowgeometry", "--shell", window], env=env, capture_output=True, text=True
        ).stdout
        values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
        if int(values.get("WIDTH", "0")) >= SCREEN_LEFT + SCREEN_WIDTH:
            return int(values["X"]), int(values["Y"])
    return None


def lit_bytes_of_screen(env, origin):
    x, y = origin[0] + SCREEN_LEFT, origin[1] + SCREEN_TOP
    crop = f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}+{x}+{y}"
    grab = subprocess.run(["import", "-window", "root", "-crop", crop, "rgb:-"], env=env, capture_output=True)
    return sum(1 for b in grab.stdout if b > 8)


def one_start(args, env, log_path):
    if args.fresh_store:
        store = os.path.join(ROOT, args.build, "bin", args.model + ".dat")
        if os.path.exists(store):
            os.unlink(store)
    with open(log_path, "w") as log:
        process = subprocess.Popen(
            ["bash", os.path.join(ROOT, "scripts/start-emulator.sh"), args.build, args.model],
            env=env,
            stdout=log,
            stderr=log,
            cwd=ROOT,
            start_new_session=True,
        )
    try:
        presented = None
        deadline = time.monotonic() + 30
        while presented is None and time.monotonic() < deadline and process.poll() is None:
            match = re.search(r"first page presented at (\d+) ms", open(log_path, errors="replace").read())
            if match:
                presented = int(match.group(1))
            else:
                time.sleep(0.01)
        if presented is None:
            return None, "no first page within 30 s"
        time.sleep(args.within_ms / 1000.0)
        origin = window_origin(env, process.pid)
        if origin is None:
            return presented, "no window found"
        lit = lit_bytes_of_screen(env, origin)
        return presented, "shown" if lit > 1000 else "black"
    finally:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-release")
    parser.add_argument("--model", default="Quillonex7")
    parser.add_argument("--starts", type=int, default=100)
    parser.add_argument("--within-ms", type=int, default=300)
    parser.add_argument("--fresh-store", action="store_true", help="a first start each time")
    args = parser.parse_args()
    server, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", EMU_N2K_TCP="127.0.0.1:9")
    env.pop("SDL_VIDEODRIVER", None)
    log_path = tempfile.mktemp(prefix="first-page-", suffix=".log")
    outcomes = {}
    try:
        for n in range(args.starts):
            presented, outcome = one_start(args, env, log_path)
            outcomes[outcome] = outcomes.get(outcome, 0) + 1
            print(f"start {n + 1}: first page presented at {presented} ms, {outcome}", flush=True)
    finally:
        server.terminate()
        server.wait()
        if os.path.exists(log_path):
            os.unlink(log_path)
    print(f"{args.starts} starts, load {os.getloadavg()[0]:.1f}: " + ", ".join(f"{k} {v}" for k, v in outcomes.items()))
    sys.exit(0 if outcomes.get("shown", 0) == args.starts else 1)


if __name__ == "__main__":
    main()
