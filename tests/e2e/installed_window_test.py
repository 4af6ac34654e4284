"""The installed program starts from its desktop entry's Exec line, and its window carries the
entry's name as its application id, under a virtual display with a private session bus.

Usage: installed_window_test.py <cmake> <build folder> [unittest args]
"""

import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from display import eventually, start_display

CMAKE = None
BUILD = None
APP_ID = "local.arkvel.control"


class InstalledWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="arkvel-installed-window-"))
        cls.prefix = cls.work / "pre fix"
        subprocess.run([CMAKE, "--install", BUILD, "--prefix", str(cls.prefix)], check=True, capture_output=True)
        cls.xvfb, cls.display = start_display()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.kill()
        cls.xvfb.wait()
        shutil.rmtree(cls.work, ignore_errors=True)

    def window(self):
        """The id of the shown window titled Tesmara, or None."""
        done = subprocess.run(["xwininfo", "-display", self.display, "-name", "Tesmara"],
                              capture_output=True, text=True)
        if done.returncode != 0 or "IsViewable" not in done.stdout:
            return None
        return re.search(r"Window id: (0x[0-9a-f]+)", done.stdout).group(1)

    def window_property(self, window, name):
        done = subprocess.run(["xprop", "-display", self.display, "-id", window, name],
                              capture_output=True, text=True, check=True)
        return done.stdout.strip()

    def test_entry_starts_the_program_whose_window_has_the_entry_name(self):
        entry = self.prefix / "share" / "applications" / (APP_ID + ".desktop")
        exec_line = re.search(r"^Exec=(.*)$", entry.read_text(), re.M).group(1)
        command = shlex.split(exec_line)
        self.assertEqual(command, [str(self.prefix / "bin" / "arkvel")])

        home = self.work / "home"
        env = {"PATH": os.environ["PATH"], "HOME": str(home), "DISPLAY": self.display,
               "XDG_CONFIG_HOME": str(home / ".config"), "XDG_DATA_HOME": str(home / ".local" / "share"),
               "XDG_CACHE_HOME": str(home / ".cache"), "XDG_RUNTIME_DIR": str(home / "run"), "GTK_A11Y": "none"}
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        program = subprocess.Popen(["dbus-run-session", "--", *command], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            window = eventually(self.window, lambda w: w is not None, "shown window titled Tesmara", 120)
            self.assertEqual(self.window_property(window, "_GTK_APPLICATION_ID"),
                             f'_GTK_APPLICATION_ID(UTF8_STRING) = "{APP_ID}"')
            # Desktops that group windows by class compare it with the entry's StartupWMClass.
            wm_class = self.window_property(window, "WM_CLASS")
            startup_class = re.search(r"^StartupWMClass=(.*)$", entry.read_text(), re.M).group(1)
            self.assertIn(f'"{startup_class}"', wm_class)
        finally:
            os.killpg(program.pid, signal.SIGTERM)
            program.wait()


if __name__ == "__main__":
    CMAKE = sys.argv.pop(1)
    BUILD = sys.argv.pop(1)
    unittest.main(verbosity=2)
