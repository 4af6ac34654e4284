"""The window's header bar wears the page's colour, under a virtual display.

Starts the loopback demo server and the real program signed in to it, reads the screen's
pixels through Xlib, and checks that the header bar and the page's top row have the same
colour (the default dark theme) and that the title stays readable on it.

Usage: title_bar_test.py <arkvel> [unittest args]
"""

import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
WEB = os.path.join(HERE, "..", "..", "web")
PROGRAM = None
KEY = "akv_E2eTestKey0123456789abcdefghijABCDEFGHIJ012345"
DARK = (9, 12, 19)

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


def eventually(read, holds, what, timeout=60):
    deadline = time.monotonic() + timeout
    while True:
        value = read()
        if holds(value):
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: still {value!r} after {timeout} s")
        time.sleep(0.1)


class TitleBar(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(prefix="arkvel-title-bar-")
        read_end, write_end = os.pipe()
        cls.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24"],
                                    stderr=subprocess.DEVNULL, pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as f:
            cls.display = ":" + f.readline().strip()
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
        shutil.rmtree(cls.home, ignore_errors=True)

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
        script = ("printf pw | gnome-keyring-daemon --foreground --components=secrets --unlock >/dev/null 2>&1 & "
                  "sleep 1; printf %s \"$E2E_KEY\" | \"$E2E_PROGRAM\" --store-token >/dev/null; exec \"$E2E_PROGRAM\"")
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
        # The menu button is the first thing drawn from the top at the bar's left; the bar
        # reaches as far below it as its top lies above.
        column = self.screen.grab(x + 10, y + 8, 50, 120)
        marked = [j for j, row in enumerate(column) if any(not near(p, ground, 40) for p in row)]
        run = [marked[0]] if marked else []
        for j in marked[1:]:
            if j != run[-1] + 1:
                break
            run.append(j)
        bottom = 8 + (run[0] + run[-1] + 1 if run else 46)
        return ground, self.screen.pixel(x + 40, y + bottom + 10), bottom

    def assert_title_readable(self, win, ground):
        x, y, w, _ = win
        rows = self.screen.grab(x + w // 2 - 80, y + 8, 160, 36)
        best = max(contrast(p, ground) for row in rows for p in row)
        self.assertGreaterEqual(best, 4.5, f"the title's strongest pixel on {ground}")

    def test_the_bar_wears_the_page_colour_with_a_readable_title(self):
        program = self.start_program()
        try:
            win = eventually(self.window, lambda w: w is not None, "a shown window")
            # The bar repaints on the web view's theme-colour notice, which may trail the first frame.
            bar, page, _ = eventually(lambda: self.colours(win), lambda c: near(c[1], DARK) and near(c[0], c[1]),
                                      "the dark page under a bar of its colour")
            self.assertTrue(near(bar, page), f"bar {bar}, page {page}")
            self.assert_title_readable(win, bar)
        finally:
            self.stop_program(program)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
