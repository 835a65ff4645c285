#!/usr/bin/env python3
"""What an idle emulator costs, thread by thread.

Starts the built emulator on the demo configuration, waits until its first
page is presented and a warm-up has passed, then reads every thread's run
time and context switches from /proc/<pid>/task/* over a window of N seconds
and prints, per thread name, the share of one core it used and how often it
woke (voluntary switches per second: each is a sleep that a wake ended).
Several runs print each run and then the median of every figure.

  tools/idle/idle-cpu.py [--build build-release] [--seconds 20] [--runs 3]
                         [--xvfb] [--model Quillonex7]
                         [--press m --presses 40 --every-ms 500]
                         [--hub PORT [--peer SCRIPT]] [--fresh-store]

With --press (under Xvfb) a second window of the same length follows the
idle one, in which the key is pressed and released the number of times
given (xdotool, to the emulator's window): the difference of the two is
the CPU one screen change costs (MENU toggles its menu: each press is one).

Headless runs use SDL's dummy video driver; --xvfb starts a private Xvfb
display and gives the emulator a real window. Audio is SDL's dummy driver in
both (its thread exists and runs as with a sound card). No NMEA 2000 bus is
connected (the bus address points at a closed port) unless --hub gives a port:
then the build's N2kHub is started there and the unit joins it, and --peer
adds the build's N2kPeer playing the script given (data/n2k/*.txt). The hub
and the peer are not measured, only the emulator.

--fresh-store deletes the model's store file before each start, so that every
run is a first start.
"""

import argparse
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

from xvfb import start_xvfb

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def read_threads(pid):
    """{tid: (name, cpu seconds, voluntary switches, involuntary switches)}"""
    threads = {}
    base = f"/proc/{pid}/task"
    for tid in os.listdir(base):
        try:
            with open(f"{base}/{tid}/stat") as f:
                stat = f.read()
            name = stat[stat.index("(") + 1 : stat.rindex(")")]
            fields = stat[stat.rindex(")") + 2 :].split()
            cpu = (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
            try:
                # Nanoseconds on the CPU, finer than the tick-counted stat.
                with open(f"{base}/{tid}/schedstat") as f:
                    cpu = int(f.read().split()[0]) / 1e9
            except OSError:
                pass
            voluntary = involuntary = 0
            with open(f"{base}/{tid}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches"):
                        voluntary = int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches"):
                        involuntary = int(line.split()[1])
            threads[tid] = (name, cpu, voluntary, involuntary)
        except (OSError, ValueError):
            continue  # the thread ended meanwhile
    return threads


def measure(pid, seconds, during=None):
    """{name: [cpu percent, wakes per second, preemptions per second, threads]}"""
    before = read_threads(pid)
    start = time.monotonic()
    if during:
        during()
    left = seconds - (time.monotonic() - start)
    if left > 0:
        time.sleep(left)
    after = read_threads(pid)
    elapsed = time.monotonic() - start
    table = {}
    for tid, (name, cpu, voluntary, involuntary) in after.items():
        cpu0, vol0, inv0 = before.get(tid, (name, 0.0, 0, 0))[1:]
        row = table.setdefault(name, [0.0, 0.0, 0.0, 0])
        row[0] += 100.0 * (cpu - cpu0) / elapsed
        row[1] += (voluntary - vol0) / elapsed
        row[2] += (involuntary - inv0) / elapsed
        row[3] += 1
    return table


def wait_for_first_page(process, log_path, limit):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if process.poll() is not None:
            return False
        with open(log_path, errors="replace") as log:
            if "first page presented" in log.read():
                return True
        time.sleep(0.05)
    return False




def start_bus(args, env):
    """The hub (and the peer) of --hub/--peer, or [] without a bus."""
    if not args.hub:
        return []
    bin_dir = os.path.join(ROOT, args.build, "bin")
    hub = subprocess.Popen([os.path.join(bin_dir, "N2kHub"), "--port", str(args.hub)],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    started = [hub]
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            socket.create_connection(("127.0.0.1", args.hub), timeout=0.2).close()
            break
        except OSError:
            time.sleep(0.05)
    if args.peer:
        started.append(subprocess.Popen([os.path.join(bin_dir, "N2kPeer"), args.peer, "--hub",
                                         f"127.0.0.1:{args.hub}"], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True))
    return started


def one_run(args):
    env = dict(os.environ)
    env["SDL_AUDIODRIVER"] = "dummy"
    env["EMU_N2K_TCP"] = f"127.0.0.1:{args.hub}" if args.hub else "127.0.0.1:9"  # 9: nothing listens
    if args.fresh_store:
        store = os.path.join(ROOT, args.build, "bin", args.model + ".dat")
        if os.path.exists(store):
            os.unlink(store)
    bus = start_bus(args, env)
    xvfb = None
    if args.xvfb:
        xvfb, display = start_xvfb()
        env["DISPLAY"] = display
        env.pop("SDL_VIDEODRIVER", None)
    else:
        env["SDL_VIDEODRIVER"] = "dummy"
    log = tempfile.NamedTemporaryFile(prefix="idle-cpu-", suffix=".log", delete=False)
    command = ["bash", os.path.join(ROOT, "scripts/start-emulator.sh"), args.build, args.model]
    process = subprocess.Popen(command, env=env, stdout=log, stderr=log, cwd=ROOT, start_new_session=True)
    try:
        if not wait_for_first_page(process, log.name, 30):
            sys.exit(f"the emulator showed no first page within 30 s; its log: {log.name}")
        time.sleep(args.warmup)
        idle = measure(process.pid, args.seconds)
        if not args.press:
            return idle, None
        window = subprocess.run(["xdotool", "search", "--pid", str(process.pid)], env=env,
                                capture_output=True, text=True).stdout.split()
        if not window:
            sys.exit("the emulator's window was not found")

        def press():
            for _ in range(args.presses):
                subprocess.run(["xdotool", "key", "--window", window[0], args.press], env=env)
                time.sleep(args.every_ms / 1000.0)

        pressed = measure(process.pid, args.seconds, press)
        # Per thread: the CPU the presses added, in ms per press.
        per_press = {}
        for name in set(idle) | set(pressed):
            added = pressed.get(name, [0.0])[0] - idle.get(name, [0.0])[0]
            per_press[name] = added / 100.0 * args.seconds * 1000.0 / args.presses
        return idle, per_press
    finally:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        for program in reversed(bus):
            program.terminate()
            program.wait()
        log.close()
        os.unlink(log.name)


def total(table):
    return [sum(row[i] for row in table.values()) for i in range(3)]


def print_table(title, table):
    print(title)
    print(f"  {'thread':<20} {'n':>2} {'% core':>8} {'wakes/s':>8} {'preempt/s':>9}")
    for name, row in sorted(table.items(), key=lambda item: -item[1][0]):
        print(f"  {name:<20} {row[3]:>2} {row[0]:>8.3f} {row[1]:>8.1f} {row[2]:>9.1f}")
    cpu, wakes, preempt = total(table)
    print(f"  {'whole process':<20} {'':>2} {cpu:>8.3f} {wakes:>8.1f} {preempt:>9.1f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-release", help="build tree holding bin/emulator")
    parser.add_argument("--model", default="Quillonex7")
    parser.add_argument("--seconds", type=float, default=20.0, help="length of the measured window")
    parser.add_argument("--warmup", type=float, default=15.0,
                        help="seconds between first page and window (the start-up tone's device goes after 10 s)")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--xvfb", action="store_true", help="a real window on a private Xvfb display")
    parser.add_argument("--press", help="xdotool key name pressed in a second window (with --xvfb)")
    parser.add_argument("--presses", type=int, default=40)
    parser.add_argument("--every-ms", type=int, default=500)
    parser.add_argument("--hub", type=int, help="port of an N2kHub started for the unit to join")
    parser.add_argument("--peer", help="script of an N2kPeer started on that hub")
    parser.add_argument("--fresh-store", action="store_true", help="a first start each run")
    args = parser.parse_args()
    if args.press and not args.xvfb:
        sys.exit("--press needs --xvfb")
    if args.peer and not args.hub:
        sys.exit("--peer needs --hub")
    if args.peer:
        args.peer = os.path.abspath(args.peer)
    if args.press:
        args.seconds = max(args.seconds, args.presses * args.every_ms / 1000.0 + 1)
    if args.xvfb and not shutil.which("Xvfb"):
        sys.exit("Xvfb is not installed")
    if not os.path.exists(os.path.join(ROOT, args.build, "bin", "emulator")):
        sys.exit(f"{args.build}/bin/emulator is not built")

    mode = "under Xvfb" if args.xvfb else "headless"
    runs = []
    changes = []
    for n in range(args.runs):
        table, per_press = one_run(args)
        runs.append(table)
        print_table(f"run {n + 1} ({mode}, {args.seconds:g} s, load {os.getloadavg()[0]:.1f})", table)
        if per_press is not None:
            whole = sum(per_press.values())
            # A key's beep keeps the sound threads running for a while: a
            # cost of the sound, told apart from the screen's.
            sound = sum(v for k, v in per_press.items() if k.startswith(("SDLAudio", "Audio")))
            changes.append((whole, whole - sound))
            print(f"  CPU per press of {args.press}, ms by thread:")
            for name, value in sorted(per_press.items(), key=lambda item: -item[1]):
                if abs(value) >= 0.05:
                    print(f"    {name:<20} {value:8.2f}")
            print(f"  CPU per screen change: {whole:.2f} ms, {whole - sound:.2f} ms without the sound threads")
    if len(runs) > 1:
        names = set().union(*runs)
        median = {}
        for name in names:
            rows = [run.get(name, [0.0, 0.0, 0.0, 0]) for run in runs]
            median[name] = [statistics.median(row[i] for row in rows) for i in range(3)]
            median[name].append(max(row[3] for row in rows))
        print_table(f"median of {len(runs)} runs ({mode})", median)
        totals = [total(run) for run in runs]
        cpu = statistics.median(t[0] for t in totals)
        wakes = statistics.median(t[1] for t in totals)
        print(f"  median whole-process total: {cpu:.3f} % of a core, {wakes:.1f} wakes/s")
    if changes:
        print(f"  median CPU per screen change ({args.press}): {statistics.median(c[0] for c in changes):.2f} ms, "
              f"{statistics.median(c[1] for c in changes):.2f} ms without the sound threads")


if __name__ == "__main__":
    main()
