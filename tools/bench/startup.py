#!/usr/bin/env python3
"""Start-to-readiness benchmark: the program in headless-check mode against the engine's floor.

Usage: startup.py <arkvel> <webkit_floor> [runs]
Runs both under one Xvfb display and reports the median wall time from launch until the
program prints its readiness line (the floor: until its page's script ran).
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def time_to_line(cmd, marker, env):
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    try:
        for line in proc.stdout:
            if marker in line:
                return time.monotonic() - start
        raise RuntimeError(f"{cmd[0]} ended without '{marker}'")
    finally:
        proc.kill()
        proc.wait()


def main():
    arkvel, floor = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    display = ":97"
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1200x24"], stderr=subprocess.DEVNULL)
    time.sleep(1)
    try:
        home = tempfile.mkdtemp()
        try:
            env = dict(os.environ, DISPLAY=display, HOME=home, XDG_DATA_HOME=home + "/data",
                       XDG_CACHE_HOME=home + "/cache", XDG_CONFIG_HOME=home + "/config",
                       ARKVEL_HEADLESS_CHECK="1")
            program = [time_to_line([arkvel], "интерфейс отрисован", env) for _ in range(runs)]
            engine = [time_to_line([floor], "ready", env) for _ in range(runs)]
        finally:
            shutil.rmtree(home, ignore_errors=True)
    finally:
        xvfb.kill()
    p, e = statistics.median(program), statistics.median(engine)
    print(f"start to readiness, median of {runs}: program {p * 1000:.0f} ms, engine floor {e * 1000:.0f} ms, "
          f"ratio {p / e:.2f}")


if __name__ == "__main__":
    main()
