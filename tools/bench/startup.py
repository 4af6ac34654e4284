#!/usr/bin/env python3
"""Start-to-readiness benchmark: the program in headless-check mode against the engine's floor.

Usage: startup.py <arkvel> <webkit_floor> [runs]
Runs both under Xvfb, alternating program and floor so that a change in the machine's load
touches both alike, each run with a fresh display and home folder (nothing carried over).
Reports the median wall time from launch until the program prints its readiness line (the
floor: until its page's script ran), and the median peak memory of the whole process tree
(the web and network processes included): the proportional set size summed over the tree,
sampled from /proc while the run lasts. Time and memory come from separate runs: reading a
process's memory map takes its memory lock, which would slow the runs being timed.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

# The virtual display the window tests use: Xvfb on a number it picks itself.
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
from display import start_display  # noqa: E402

SAMPLE_EVERY = 0.01


def children_of():
    """Parent pid -> child pids for every process now running."""
    tree = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The name may hold blanks and parentheses; the fields after its last ")" do not.
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        tree.setdefault(ppid, []).append(int(entry))
    return tree


def tree_pss_kib(root):
    """Proportional set size of `root` and all its descendants, in KiB."""
    tree = children_of()
    total, todo = 0, [root]
    while todo:
        pid = todo.pop()
        todo.extend(tree.get(pid, []))
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
                        break
        except OSError:
            pass  # ended in between
    return total


def run_once(cmd, marker, sample_memory=False):
    """Seconds from launch to the marker line, and (when asked) the tree's peak PSS in KiB until
    then. Each run has its own display and home: nothing a run leaves behind (caches, the
    accessibility bus a program announces on its display) reaches the next."""
    xvfb, display = start_display()
    home = tempfile.mkdtemp(prefix="arkvel-bench-")
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_DATA_HOME=home + "/data",
               XDG_CACHE_HOME=home + "/cache", XDG_CONFIG_HOME=home + "/config",
               ARKVEL_HEADLESS_CHECK="1", GTK_A11Y="none")
    for folder in ("data", "cache", "config"):
        os.makedirs(os.path.join(home, folder))
    peak = [0]
    done = threading.Event()
    try:
        start = time.monotonic()
        errors = open(os.path.join(home, "stderr"), "w+")
        proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=errors, env=env, text=True)

        def watch():
            while not done.is_set():
                peak[0] = max(peak[0], tree_pss_kib(proc.pid))
                done.wait(SAMPLE_EVERY)

        watcher = threading.Thread(target=watch, daemon=True) if sample_memory else None
        if watcher:
            watcher.start()
        try:
            for line in proc.stdout:
                if marker in line:
                    elapsed = time.monotonic() - start
                    break
            else:
                errors.seek(0)
                raise RuntimeError(f"{cmd[0]} ended without '{marker}':\n{errors.read()[-2000:]}")
            if watcher:
                peak[0] = max(peak[0], tree_pss_kib(proc.pid))
        finally:
            done.set()
            if watcher:
                watcher.join()
            # The web and network processes end with the program that started them.
            proc.kill()
            proc.wait()
            errors.close()
        return elapsed, peak[0]
    finally:
        shutil.rmtree(home, ignore_errors=True)
        xvfb.kill()
        xvfb.wait()


def main():
    arkvel, floor = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    program, engine = [], []
    # One untimed run of each first: the system's file cache is then warm for both alike.
    run_once([arkvel], "интерфейс отрисован")
    run_once([floor], "ready")
    for _ in range(runs):
        program.append(run_once([arkvel], "интерфейс отрисован")[0])
        engine.append(run_once([floor], "ready")[0])
    program_memory, engine_memory = [], []
    for _ in range(max(3, runs // 3)):
        program_memory.append(run_once([arkvel], "интерфейс отрисован", sample_memory=True)[1])
        engine_memory.append(run_once([floor], "ready", sample_memory=True)[1])
    pt, et = statistics.median(program), statistics.median(engine)
    pm, em = statistics.median(program_memory), statistics.median(engine_memory)
    print(f"start to readiness, median of {runs} alternating runs: program {pt * 1000:.0f} ms, "
          f"engine floor {et * 1000:.0f} ms, ratio {pt / et:.2f}")
    print(f"peak memory of the process tree (PSS): program {pm / 1024:.0f} MiB, "
          f"engine floor {em / 1024:.0f} MiB, ratio {pm / em:.2f}")


if __name__ == "__main__":
    main()
