#!/usr/bin/env python3
"""Idle CPU per route, and idle memory on the start page: the program's window against a bare
WebKitGTK page with the same motion.

Usage: idle.py <arkvel> <webkit_floor> [seconds]
       idle.py --memory <arkvel> [minutes] [every seconds]
Under Xvfb (software drawing), starts the loopback demo server and the program signed in to it,
lets a route settle, and reads the CPU time of the whole process tree (the web and network
processes included) over `seconds` while nobody touches the window: on the start page ("/") and
on the register ("/registry", reached through its navigation entry). Where the page is and what it
shows is read from the page itself through WebKit's remote inspector (page_probe.py): the entry
is found by its name, and the route counts as reached once the entry is marked current and the
register's rows are drawn; a run that stayed on "/" fails rather than reading as the register's
figure. Each route is measured with animations allowed and switched off (GTK's
gtk-enable-animations, which the page sees as reduced motion). The floor is webkit_floor's shown
window: its "flask" page moves as the start page does (the flask's two waves on a canvas every
frame, six live dots, the pulsing start ring), its "still" page not at all. Figures are cores:
CPU seconds per wall second.

With --memory, the program sits on "/" for `minutes` (30 unless given) and the proportional set
size (PSS) of the program, its web process and its network process is read every `every` seconds
(30 unless given), with the resident size of all three for comparison: memory an idle page keeps
taking shows as a rising line.
"""
import json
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
from page_probe import Page, free_port, page_socket  # noqa: E402

KEY = "akv_BenchIdleKey0123456789abcdefghijABCDEFGHIJ0123"
SETTLE = 30
# What shows once a route has drawn its data.
READY = {"/": "[data-slot=bothub-flask]", "/registry": "[data-slot=registry-row]"}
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


def environment(home, display, animations, inspector):
    env = {
        "PATH": os.environ["PATH"], "HOME": home, "DISPLAY": display,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_RUNTIME_DIR": os.path.join(home, "run"), "GTK_A11Y": "none",
        # Listens on loopback only, for the bench's scripts; nothing is connected while it measures.
        "WEBKIT_INSPECTOR_HTTP_SERVER": f"127.0.0.1:{inspector}",
    }
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    settings = os.path.join(env["XDG_CONFIG_HOME"], "gtk-4.0")
    os.makedirs(settings)
    with open(os.path.join(settings, "settings.ini"), "w") as f:
        f.write(f"[Settings]\ngtk-enable-animations={'true' if animations else 'false'}\n")
    return env


class Running:
    """A tree started by `start(env)` under its own Xvfb and home, once its window `title` shows;
    `page()` speaks to the program's page. Everything goes when the block ends."""

    def __init__(self, start, title, animations):
        self.start, self.title, self.animations = start, title, animations

    def __enter__(self):
        self.xvfb, display = start_display()
        self.home = tempfile.mkdtemp(prefix="arkvel-idle-")
        self.inspector = free_port()
        self.process = None
        try:
            self.process = self.start(environment(self.home, display, self.animations, self.inspector))
            eventually(lambda: window(display, self.title), lambda w: w is not None, f"the window {self.title}")
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def page(self):
        path = eventually(lambda: page_socket(self.inspector), lambda p: p is not None, "the page in the inspector")
        return Page(self.inspector, path)

    def __exit__(self, *_):
        if self.process:
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait()
        self.xvfb.kill()
        self.xvfb.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def measure(start, title, seconds, animations, then=None):
    """Cores the tree started by `start(env)` idles at once its window `title` has shown and
    settled (after `then(page)` when given; the page is let go before measuring)."""
    with Running(start, title, animations) as running:
        time.sleep(SETTLE)
        if then:
            page = running.page()
            try:
                then(page)
            finally:
                page.close()
            time.sleep(SETTLE)
        return idle_cores(running.process.pid, seconds)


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


# Where the page is: its path, the navigation entry marked current (its accessible name), and
# whether the route's data is drawn.
WHERE = """(() => {
  const current = document.querySelector("nav a[aria-current=page]");
  const ready = %s[location.pathname];
  return {
    path: location.pathname,
    current: current ? current.getAttribute("aria-label") : null,
    drawn: Boolean(ready && document.querySelector(ready)),
  };
})()""" % json.dumps(READY)

# A click on the navigation entry named `label` (a badge may follow the name); false when the
# navigation does not show it.
CLICK = """(() => {
  const entry = [...document.querySelectorAll("nav a")].find((link) => {
    const name = link.getAttribute("aria-label") || "";
    return name === %(label)s || name.startsWith(%(label)s + " ");
  });
  if (!entry) return false;
  entry.click();
  return true;
})()"""


def named(label):
    return lambda name: name is not None and (name == label or name.startswith(label + " "))


def on_route(page, path, label, timeout=60):
    """Waits until the page is on `path` with `label` marked current and the route's data drawn:
    the program is signed in (a signed-out program shows its sign-in form, which idles at nothing)."""
    return eventually(lambda: page.evaluate(WHERE),
                      lambda w: w["path"] == path and named(label)(w["current"]) and w["drawn"],
                      f"the page on {path} with «{label}» current and its data drawn", timeout)


def on_overview(page):
    on_route(page, "/", "Обзор")


def to_registry(page):
    """The register's navigation entry, found by its name and clicked, and a wait until the page
    is on the register with the entry marked current. A click the busy page missed is made again;
    a second click on the entry changes nothing."""
    on_overview(page)
    for attempt in range(3):
        if not page.evaluate(CLICK % {"label": json.dumps("Реестр")}):
            raise AssertionError("the navigation shows no entry «Реестр»")
        try:
            on_route(page, "/registry", "Реестр", 20)
            return
        except AssertionError:
            if attempt == 2:
                raise


# Each kind by the start of its process name; the program is the one exec'd in the session.
PROCESSES = (("program", "arkvel"), ("web", "WebKitWebProces"), ("network", "WebKitNetworkP"))


def tree_memory(root):
    """{kind: (PSS, RSS) in MB} of the program, its web processes and its network process: the
    processes under `root` by their names."""
    children, names = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                head, tail = f.read().rsplit(")", 1)
            children.setdefault(int(tail.split()[1]), []).append(int(entry))
            names[int(entry)] = head.split("(", 1)[1]
        except OSError:
            continue
    found, todo = {kind: [0.0, 0.0] for kind, _ in PROCESSES}, [root]
    while todo:
        pid = todo.pop()
        todo.extend(children.get(pid, []))
        name = names.get(pid, "")
        kind = next((k for k, prefix in PROCESSES if name.startswith(prefix)), None)
        if kind is None:
            continue
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line and not line[0].isdigit())
        except OSError:
            continue
        found[kind][0] += int(fields["Pss"].split()[0]) / 1024
        found[kind][1] += int(fields["Rss"].split()[0]) / 1024
    return {kind: tuple(v) for kind, v in found.items()}


def idle_memory(arkvel, server, minutes, every):
    with Running(program(arkvel, server), "Tesmara", True) as running:
        page = running.page()
        try:
            on_overview(page)
        finally:
            page.close()
        print(f"memory of the process tree idle on / under Xvfb, MB (PSS; RSS of all three), every {every:.0f} s")
        print(f"  {'minute':>6} {'program':>8} {'web':>8} {'network':>8} {'total':>8} {'RSS':>8}", flush=True)
        start = time.monotonic()
        while True:
            elapsed = time.monotonic() - start
            sizes = tree_memory(running.process.pid)
            pss = [sizes[kind][0] for kind, _ in PROCESSES]
            rss = sum(sizes[kind][1] for kind, _ in PROCESSES)
            print(f"  {elapsed / 60:6.1f} {pss[0]:8.0f} {pss[1]:8.0f} {pss[2]:8.0f} {sum(pss):8.0f} {rss:8.0f}", flush=True)
            if elapsed >= minutes * 60:
                return
            time.sleep(max(0.0, start + (int(elapsed / every) + 1) * every - time.monotonic()))


class DemoServer:
    def __enter__(self):
        self.demo = subprocess.Popen(["npm", "run", "--silent", "demo-server", "--", "--port", "0"], cwd=WEB,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                     start_new_session=True)
        first = self.demo.stdout.readline().strip()
        if not re.fullmatch(r"port \d+", first):
            self.__exit__()
            raise RuntimeError(f"the demo server said {first!r}")
        return "http://127.0.0.1:" + first.split()[1]

    def __exit__(self, *_):
        os.killpg(self.demo.pid, signal.SIGTERM)
        self.demo.wait()


def main():
    if sys.argv[1] == "--memory":
        arkvel = sys.argv[2]
        minutes = float(sys.argv[3]) if len(sys.argv) > 3 else 30
        every = float(sys.argv[4]) if len(sys.argv) > 4 else 30
        with DemoServer() as server:
            idle_memory(arkvel, server, minutes, every)
        return
    arkvel, webkit_floor = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10
    with DemoServer() as server:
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


if __name__ == "__main__":
    main()
