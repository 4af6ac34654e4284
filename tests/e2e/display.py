"""What the window tests share: a virtual display of their own, and waiting on a condition."""

import os
import subprocess
import time


def start_display():
    """Xvfb on a display number it picks itself, once it is ready: (process, ":N")."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24"],
                            stderr=subprocess.DEVNULL, pass_fds=(write_end,))
    os.close(write_end)
    with os.fdopen(read_end) as f:
        return xvfb, ":" + f.readline().strip()


def eventually(read, holds, what, timeout=60):
    """Polls `read` until `holds` accepts its answer; fails after `timeout` seconds without."""
    deadline = time.monotonic() + timeout
    while True:
        value = read()
        if holds(value):
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: still {value!r} after {timeout} s")
        time.sleep(0.1)
