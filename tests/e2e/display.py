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


def keyring_step(store_key):
    """The shell step that starts an unlocked keyring in the session bus and, when `store_key`,
    stores $E2E_KEY in it with $E2E_PROGRAM, tried again until the keyring takes it: a fixed pause
    races a keyring that starts slowly on a busy machine, and the program then starts signed out."""
    start = "printf pw | gnome-keyring-daemon --foreground --components=secrets --unlock >/dev/null 2>&1 &"
    if not store_key:
        return start + " sleep 1"
    return (start + ' tries=0; until printf %s "$E2E_KEY" | "$E2E_PROGRAM" --store-token >/dev/null 2>&1; do'
            ' tries=$((tries + 1)); [ "$tries" -lt 150 ] || { echo "the key was not stored" >&2; exit 3; }; sleep 0.2; done')
