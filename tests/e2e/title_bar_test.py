"""The window's header bar wears the page's colour, under a virtual display.

Starts the loopback demo server and the real program signed in to it, reads the screen's
pixels through Xlib, and checks that the header bar and the page's top row have the same
colour and that the title stays readable on it: in the default dark theme, after switching to
the light theme from the account menu (pointer and keys through XTest), and at a start-up with
the light theme stored. From the moment the window is mapped, every frame is watched: the bar
never shows a colour other than the page's. A page whose web process ends is loaded again and
answers the pointer.

Usage: title_bar_test.py <arkvel> [unittest args]
"""

import ctypes
import ctypes.util
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from display import eventually, keyring_step, start_display

HERE = os.path.dirname(os.path.abspath(__file__))
WEB = os.path.join(HERE, "..", "..", "web")
PROGRAM = None
KEY = "akv_E2eTestKey0123456789abcdefghijABCDEFGHIJ012345"
DARK = (9, 12, 19)
LIGHT = (237, 239, 243)
UNDRAWN = (0, 0, 0)
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19

xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XGetImage.restype = ctypes.c_void_p
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                           ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xlib.XGetPixel.restype = ctypes.c_ulong
xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
xlib.XDestroyImage.argtypes = [ctypes.c_void_p]
xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
xlib.XPending.argtypes = [ctypes.c_void_p]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
xlib.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XStringToKeysym.restype = ctypes.c_ulong
xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


class Screen:
    def __init__(self, display):
        self.display = xlib.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display}")
        self.root = xlib.XDefaultRootWindow(self.display)

    def grab(self, x, y, width, height):
        """Rows of (r, g, b) for the screen's rectangle."""
        image = xlib.XGetImage(self.display, self.root, x, y, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        try:
            rows = []
            for j in range(height):
                row = []
                for i in range(width):
                    p = xlib.XGetPixel(image, i, j)
                    row.append(((p >> 16) & 255, (p >> 8) & 255, p & 255))
                rows.append(row)
            return rows
        finally:
            xlib.XDestroyImage(image)

    def pixel(self, x, y):
        return self.grab(x, y, 1, 1)[0][0]

    def watch_maps(self):
        """From now on, windows mapped on the screen are reported to next_map."""
        xlib.XSelectInput(self.display, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        xlib.XSync(self.display, 1)

    def next_map(self, min_width, timeout=60):
        """(x, y, width, height) of the next top-level window mapped at least min_width wide."""
        event = ctypes.create_string_buffer(192)  # XEvent
        deadline = time.monotonic() + timeout
        while True:
            while xlib.XPending(self.display):
                xlib.XNextEvent(self.display, event)
                if ctypes.c_int.from_buffer(event, 0).value != MAP_NOTIFY:
                    continue
                window = ctypes.c_ulong.from_buffer(event, 40).value  # XMapEvent.window
                root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
                w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
                if xlib.XGetGeometry(self.display, window, *(ctypes.byref(v) for v in (root, x, y, w, h, border, depth))) \
                        and w.value >= min_width:
                    xlib.XSelectInput(self.display, self.root, 0)
                    return x.value, y.value, w.value, h.value
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"no window mapped within {timeout} s")
            select.select([xlib.XConnectionNumber(self.display)], [], [], left)

    def click(self, x, y):
        """A left click paced like a person's: the page takes a press that comes in the same
        instant as the pointer's arrival as no press at all."""
        xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        xlib.XSync(self.display, 0)
        time.sleep(0.1)
        xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        xlib.XSync(self.display, 0)
        time.sleep(0.05)
        xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        xlib.XSync(self.display, 0)

    def keys(self, *names):
        for name in names:
            code = xlib.XKeysymToKeycode(self.display, xlib.XStringToKeysym(name.encode()))
            xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
            xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        xlib.XSync(self.display, 0)


def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    x, y = sorted((luminance(a), luminance(b)), reverse=True)
    return (x + 0.05) / (y + 0.05)


def near(a, b, slack=3):
    return all(abs(p - q) <= slack for p, q in zip(a, b))


class TitleBar(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.homes = tempfile.mkdtemp(prefix="arkvel-title-bar-")
        cls.xvfb, cls.display = start_display()
        cls.screen = Screen(cls.display)
        # Its own process group: npm starts node as a child, and both must go when the test ends.
        cls.demo = subprocess.Popen(["npm", "run", "--silent", "demo-server", "--", "--port", "0"], cwd=WEB,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                    start_new_session=True)
        first = cls.demo.stdout.readline().strip()
        if not re.fullmatch(r"port \d+", first):
            raise RuntimeError(f"the demo server said {first!r}")
        cls.url = "http://127.0.0.1:" + first.split()[1]

    @classmethod
    def tearDownClass(cls):
        os.killpg(cls.demo.pid, signal.SIGTERM)
        cls.demo.wait()
        cls.xvfb.kill()
        cls.xvfb.wait()
        shutil.rmtree(cls.homes, ignore_errors=True)

    def setUp(self):
        # Each case starts as a new user: its own home, so its own stored theme.
        self.home = tempfile.mkdtemp(dir=self.homes)

    def start_program(self):
        """The program, signed in to the demo server, in its own session bus with an unlocked
        keyring; answers the process (its group ends with stop_program)."""
        env = {
            "PATH": os.environ["PATH"], "HOME": self.home, "DISPLAY": self.display,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "run"),
            "GTK_A11Y": "none", "ARKVEL_SERVER_URL": self.url, "E2E_KEY": KEY, "E2E_PROGRAM": PROGRAM,
        }
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        script = keyring_step(True) + '; exec "$E2E_PROGRAM"'
        return subprocess.Popen(["dbus-run-session", "--", "sh", "-c", script], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)

    def stop_program(self, process):
        os.killpg(process.pid, signal.SIGTERM)
        process.wait()
        eventually(self.window, lambda w: w is None, "the window to go", timeout=30)

    def window(self):
        """(x, y, width, height) of the shown window titled Tesmara, or None."""
        done = subprocess.run(["xwininfo", "-display", self.display, "-name", "Tesmara"],
                              capture_output=True, text=True)
        if done.returncode != 0 or "IsViewable" not in done.stdout:
            return None
        field = lambda name: int(re.search(rf"{name}:\s+(-?\d+)", done.stdout).group(1))
        return field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")

    def colours(self, win):
        """The header bar's ground and the page's top row, just under the bar, in the free gap the
        page keeps for the window buttons; and the bar's bottom edge below the window's top.
        Without a compositor the window draws a thin frame of its own: samples keep inside it."""
        x, y, w, _ = win
        ground = self.screen.pixel(x + w // 3, y + 14)
        # The menu button is the first thing drawn from the top at the bar's left (on a light
        # bar, an outline with a faint inside); the bar reaches as far below it as its top
        # lies above.
        column = self.screen.grab(x + 10, y + 8, 50, 120)
        marked = [j for j, row in enumerate(column) if any(not near(p, ground, 40) for p in row)]
        run = [marked[0]] if marked else []
        for j in marked[1:]:
            if j > run[-1] + 6:
                break
            run.append(j)
        bottom = 8 + (run[0] + run[-1] + 1 if run else 46)
        return ground, self.screen.pixel(x + 40, y + bottom + 10), bottom

    def assert_title_readable(self, win, ground):
        x, y, w, _ = win
        rows = self.screen.grab(x + w // 2 - 80, y + 8, 160, 36)
        best = max(contrast(p, ground) for row in rows for p in row)
        self.assertGreaterEqual(best, 4.5, f"the title's strongest pixel on {ground}")

    def assert_page_coloured(self, win, page_colour):
        """The bar and the page's top row both in page_colour, the title readable."""
        bar, page, _ = eventually(lambda: self.colours(win),
                                  lambda c: near(c[1], page_colour) and near(c[0], c[1]),
                                  f"the page in {page_colour} under a bar of its colour")
        self.assertTrue(near(bar, page), f"bar {bar}, page {page}")
        self.assert_title_readable(win, bar)

    def start_watched(self, page_colour):
        """Starts the program and watches its window from the moment it is mapped: the bar's
        ground and the page's top row are sampled as fast as the screen can be read until both
        have shown page_colour for a second. Fails if any sample showed the bar in another
        colour, or the page in another colour once drawn. Answers (process, window)."""
        self.screen.watch_maps()
        process = self.start_program()
        try:
            win = self.screen.next_map(min_width=1000)
            x, y, w, _ = win
            samples, steady_since, deadline = [], None, time.monotonic() + 60
            while True:
                bar = self.screen.pixel(x + w // 3, y + 14)
                column = [row[0] for row in self.screen.grab(x + 40, y, 1, 120)]
                samples.append((bar, column))
                now = time.monotonic()
                if near(bar, page_colour) and near(column[100], page_colour):
                    steady_since = steady_since or now
                    if now - steady_since >= 1:
                        break
                else:
                    steady_since = None
                if now > deadline:
                    break
            _, _, bottom = self.colours(win)
            # What the samples showed, in runs: [(bar, page), how many].
            runs = []
            for bar, column in samples:
                pair = (bar, column[bottom + 10])
                if not runs or runs[-1][0] != pair:
                    runs.append([pair, 0])
                runs[-1][1] += 1
            # Until the window draws, the screen shows the bare root's black.
            shown = lambda p: p == UNDRAWN or near(p, page_colour)
            self.assertTrue(all(shown(bar) and shown(page) for (bar, page), _ in runs),
                            f"{len(samples)} samples of (bar, page) in runs: {runs}")
            return process, win
        except BaseException:
            self.stop_program(process)
            raise

    def account_menu_trigger(self, win):
        """Centre of the account menu's round trigger, the rightmost thing in the page's top row;
        None until it is drawn."""
        x, y, w, _ = win
        _, _, bottom = self.colours(win)
        band = self.screen.grab(x + w - 200, y + bottom + 4, 188, 56)
        columns = [i for i in range(188) if any(not near(row[i], DARK, 12) for row in band)]
        if not columns:
            return None
        right = columns[-1]
        rows = [j for j, row in enumerate(band) if not near(row[right - 12], DARK, 12)]
        return x + w - 200 + right - 14, y + bottom + 4 + (rows[0] + rows[-1]) // 2

    def stored_light(self):
        """Whether the page's storage under the data folder holds the light theme yet."""
        words = ("light".encode(), "light".encode("utf-16-le"))
        for folder, _, files in os.walk(os.path.join(self.home, ".local", "share", "local.arkvel.control")):
            for name in files:
                with open(os.path.join(folder, name), "rb") as f:
                    data = f.read()
                if any(w in data for w in words):
                    return True
        return False

    def switch_to_light(self, win):
        """Light theme from the account menu, by pointer and keys, as a person would."""
        tx, ty = eventually(lambda: self.account_menu_trigger(win), lambda t: t is not None,
                            "the account menu's trigger")
        # The menu opens under the trigger and to its left, over what the page shows there;
        # the click waits for the page to stop changing there (a few small spinners aside).
        area = lambda: self.screen.grab(tx - 200, ty + 40, 180, 160)
        differ = lambda a, b: sum(p != q for r, t in zip(a, b) for p, q in zip(r, t))
        shown = [area()]

        def steady():
            now = area()
            still = differ(now, shown[0]) < 180 * 160 // 50
            shown[0] = now
            return still
        eventually(steady, bool, "the page under the account menu to settle")
        before = shown[0]
        self.screen.click(tx, ty)
        eventually(area, lambda now: differ(now, before) > 180 * 160 // 3, "the account menu to open")
        # The theme switch is the menu's last item but one; the menu stays open after it.
        self.screen.keys("End", "Up", "Return")

    def test_dark_by_default_light_from_the_account_menu_and_light_at_the_next_start(self):
        program, win = self.start_watched(DARK)
        try:
            self.assert_page_coloured(win, DARK)
            self.switch_to_light(win)
            self.assert_page_coloured(win, LIGHT)
            eventually(self.stored_light, bool, "the light theme stored")
        finally:
            self.stop_program(program)
        program, win = self.start_watched(LIGHT)
        try:
            self.assert_page_coloured(win, LIGHT)
        finally:
            self.stop_program(program)

    def test_a_page_whose_process_ends_is_loaded_again_and_answers(self):
        program, win = self.start_watched(DARK)
        try:
            self.assert_page_coloured(win, DARK)
            first = eventually(lambda: web_processes(program.pid), bool, "the page's web process")
            for pid in first:
                os.kill(pid, signal.SIGKILL)
            eventually(lambda: web_processes(program.pid), lambda now: now and not set(now) & set(first),
                       "a new web process for the page")
            # A page that was not loaded again would keep its last frame and answer no click.
            self.switch_to_light(win)
            self.assert_page_coloured(win, LIGHT)
        finally:
            self.stop_program(program)


def web_processes(root):
    """Pids of the WebKit web processes under `root`, sandboxed or not."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
                with open(f"/proc/{entry}/comm") as f:
                    name = f.read().strip()
            except OSError:
                continue
            children.setdefault(parent, []).append((int(entry), name))
    found, todo = [], [root]
    while todo:
        for pid, name in children.get(todo.pop(), []):
            todo.append(pid)
            if name.startswith("WebKitWebProces"):
                found.append(pid)
    return found


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
