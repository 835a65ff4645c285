"""An X server of our own for the idle tools: the first free display from :140,
or from the first of IDLE_XVFB_DISPLAYS ("330-339") when a machine is shared
and each user keeps to a range of display numbers."""

import os
import subprocess
import sys
import time

def display_range():
    spec = os.environ.get("IDLE_XVFB_DISPLAYS", "")
    if spec:
        first, _, last = spec.partition("-")
        return range(int(first), int(last or first) + 1)
    return range(140, 200)


def start_xvfb():
    for display in display_range():
        if os.path.exists(f"/tmp/.X11-unix/X{display}") or os.path.exists(f"/tmp/.X{display}-lock"):
            continue
        server = subprocess.Popen(
            ["Xvfb", f":{display}", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{display}"):
                return server, f":{display}"
            if server.poll() is not None:
                break
            time.sleep(0.05)
        server.kill()
    sys.exit("no free X display for Xvfb")
