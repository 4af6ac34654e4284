#!/usr/bin/env python3
"""Idle CPU per route: the program's window against a bare WebKitGTK page with the same motion.

Usage: idle.py <arkvel> <webkit_floor> [seconds]
Under Xvfb (software drawing), starts the loopback demo server and the program signed in to it,
lets a route settle, and reads the CPU time of the whole process tree (the web and network
processes included) over `seconds` while nobody touches the window: on the start page ("/") and
on the register ("/registry", reached by a click on its navigation entry and checked by the
current-entry mark moving there), with animations allowed and switched off (GTK's
gtk-enable-animations, which the page sees as reduced motion). The floor
is webkit_floor's shown window: its "flask" page moves as the start page does (the flask's two
waves on a canvas every frame, six live dots, the pulsing start ring), its "still" page not at all.
Figures are cores: CPU seconds per wall second.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
E2E = HERE.parents[1] / "tests" / "e2e"
WEB = HERE.parents[1] / "web"
sys.path.insert(0, str(E2E))
from display import eventually, keyring_step, start_display  # noqa: E402
from title_bar_test import Screen, near  # noqa: E402

KEY = "akv_BenchIdleKey0123456789abcdefghijABCDEFGHIJ0123"
SETTLE = 30
# Where the navigation's first row and its entries are in the program's window at its first size:
# its row's middle, a point inside the current-entry mark of "Обзор" and of "Реестр" (left of
# their icons), and the label "Реестр".
NAV_ROW = 73
OVERVIEW_MARK = 103
REGISTRY_MARK = 190
REGISTRY_LABEL = 232
TICK = os.sysconf("SC_CLK_TCK")


def tree_cpu_seconds(root):
    """User and system CPU seconds of `root` and every descendant now running."""
    tree, cpu = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        tree.setdefault(int(fields[1]), []).append(int(entry))
        cpu[int(entry)] = (int(fields[11]) + int(fields[12])) / TICK
    total, todo = 0.0, [root]
    while todo:
        pid = todo.pop()
        todo.extend(tree.get(pid, []))
        total += cpu.get(pid, 0.0)
    return total


def idle_cores(root, seconds):
    before, start = tree_cpu_seconds(root), time.monotonic()
    time.sleep(seconds)
    return (tree_cpu_seconds(root) - before) / (time.monotonic() - start)


def window(display, title):
    """(x, y, width, height) of the shown window with this title, or None."""
    done = subprocess.run(["xwininfo", "-display", display, "-name", title], capture_output=True, text=True)
    if done.returncode != 0 or "IsViewable" not in done.stdout:
        return None
    field = lambda name: int(re.search(rf"{name}:\s+(-?\d+)", done.stdout).group(1))
    return field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")


def environment(home, display, animations):
    env = {
        "PATH": os.environ["PATH"], "HOME": home, "DISPLAY": display,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_RUNTIME_DIR": os.path.join(home, "run"), "GTK_A11Y": "none",
    }
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    settings = os.path.join(env["XDG_CONFIG_HOME"], "gtk-4.0")
    os.makedirs(settings)
    with open(os.path.join(settings, "settings.ini"), "w") as f:
        f.write(f"[Settings]\ngtk-enable-animations={'true' if animations else 'false'}\n")
    return env


def measure(start, title, seconds, animations, then=None):
    """Cores the tree started by `start(env)` idles at once its window `title` has shown and
    settled (after `then(screen, window)` when given)."""
    xvfb, display = start_display()
    home = tempfile.mkdtemp(prefix="arkvel-idle-")
    process = None
    try:
        process = start(environment(home, display, animations))
        shown = eventually(lambda: window(display, title), lambda w: w is not None, f"the window {title}")
        time.sleep(SETTLE)
        if then:
            then(Screen(display), shown)
            time.sleep(SETTLE)
        return idle_cores(process.pid, seconds)
    finally:
        if process:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait()
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


def program(arkvel, server):
    def start(env):
        env.update(ARKVEL_SERVER_URL=server, E2E_KEY=KEY, E2E_PROGRAM=arkvel)
        script = keyring_step(True) + '; exec "$E2E_PROGRAM"'
        return subprocess.Popen(["dbus-run-session", "--", "sh", "-c", script], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
    return start


def floor(binary, page):
    def start(env):
        return subprocess.Popen([binary, page], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
    return start


def on_overview(screen, win):
    """The colour of the current-entry mark on "Обзор", once it shows: the program is signed in and
    on "/" (a signed-out program shows its sign-in form, which idles at nothing)."""
    x, y, w, h = win
    row = y + NAV_ROW
    return eventually(lambda: screen.pixel(x + OVERVIEW_MARK, row), lambda p: not near(p, screen.pixel(x + 40, row)),
                      "the mark of the current entry on «Обзор»")


def to_registry(screen, win):
    """A click on "Реестр", where the navigation draws it in a window of this size, and a wait until
    the current-entry mark has moved there from "Обзор": a run that stayed on "/" reads as a failure,
    not as the register's figure."""
    x, y, w, h = win
    row = y + NAV_ROW
    mark = on_overview(screen, win)
    # A press the busy page missed is pressed again; a second press on the entry changes nothing.
    for attempt in range(3):
        screen.click(x + REGISTRY_LABEL, row)
        try:
            eventually(lambda: screen.pixel(x + REGISTRY_MARK, row), lambda p: near(p, mark), "the mark on «Реестр»", 20)
            return
        except AssertionError:
            if attempt == 2:
                raise


def main():
    arkvel, webkit_floor = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10
    demo = subprocess.Popen(["npm", "run", "--silent", "demo-server", "--", "--port", "0"], cwd=WEB,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, start_new_session=True)
    try:
        first = demo.stdout.readline().strip()
        if not re.fullmatch(r"port \d+", first):
            raise RuntimeError(f"the demo server said {first!r}")
        server = "http://127.0.0.1:" + first.split()[1]
        rows = [
            ("program /", program(arkvel, server), "Tesmara", on_overview),
            ("program /registry", program(arkvel, server), "Tesmara", to_registry),
            ("floor, the start page's motion", floor(webkit_floor, "flask"), "Floor", None),
            ("floor, nothing moving", floor(webkit_floor, "still"), "Floor", None),
        ]
        print(f"idle CPU of the process tree under Xvfb, cores over {seconds:.0f} s")
        for name, start, title, then in rows:
            allowed = measure(start, title, seconds, True, then)
            off = measure(start, title, seconds, False, then)
            print(f"  {name:32} animations on {allowed:5.2f}, off {off:5.2f}", flush=True)
    finally:
        os.killpg(demo.pid, signal.SIGTERM)
        demo.wait()


if __name__ == "__main__":
    main()
