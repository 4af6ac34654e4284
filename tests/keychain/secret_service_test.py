#!/usr/bin/env python3
"""The keychain against a real Secret Service.

Every test gets its own session bus from dbus-run-session (a bus configuration without the system's
activatable services) and, where it needs one, its own gnome-keyring-daemon unlocked with a known
password. `secret-tool` is the independent reader and writer; `dbus-monitor` watches that no prompt
is ever asked for. The programs under test are the test-only tools named by the environment:
ARKVEL_KEYCHAIN_TOOL (the keychain module) and ARKVEL_STORE_TOKEN_TOOL (the key-store mode).
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

KEYCHAIN_TOOL = os.environ.get("ARKVEL_KEYCHAIN_TOOL", "")
STORE_TOKEN_TOOL = os.environ.get("ARKVEL_STORE_TOKEN_TOOL", "")

SERVICE = "local.arkvel.control.server"
LOGIN = "/org/freedesktop/secrets/collection/login"
SECONDS_1970_TO_2001 = 978307200
CONFIRMATION = "Tesmara: ключ доступа сохранён в связке ключей — элемент приложения (bearer-token-app)\n"
USAGE = ('arkvel --store-token: передайте ключ через stdin, например: '
         'printf %s "$KEY" | arkvel --store-token')
WINDOW = "связке ключей понадобилось бы окно, а окна запрещены (код -25308)"
NOT_FOUND = "связка ключей не найдена (код -25307)"
LEGACY = "прежний элемент (bearer-token)"
APP = "элемент приложения (bearer-token-app)"

KEY_A = "akv_" + "A1b2C3d4E5" * 4 + "f6G7h8"
KEY_B = "akv_" + "Zz9Yy8Xx7W" * 4 + "w6V5u4"
KEY_LEGACY = "akv_" + "LeGaCy0123" * 4 + "456789"

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={dir}</listen>
  <auth>EXTERNAL</auth>
  {servicedir}
  <limit name="service_start_timeout">120000</limit>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

# A Secret Service that the bus starts on demand and that never comes up: a hung keyring.
HUNG_SERVICE = """[D-BUS Service]
Name=org.freedesktop.secrets
Exec=/bin/sleep 60
"""


class Session:
    """A private session bus, optionally with gnome-keyring (or a hung service) on it."""

    def __init__(self, keyring=True, hung=False):
        self.dir = tempfile.mkdtemp(prefix="arkvel-keychain-")
        home = os.path.join(self.dir, "home")
        runtime = os.path.join(self.dir, "run")
        for folder in (home, runtime):
            os.makedirs(folder, mode=0o700)
        servicedir = ""
        if hung:
            services = os.path.join(self.dir, "services")
            os.makedirs(services)
            with open(os.path.join(services, "org.freedesktop.secrets.service"), "w") as f:
                f.write(HUNG_SERVICE)
            servicedir = f"<servicedir>{services}</servicedir>"
        config = os.path.join(self.dir, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG.format(dir=self.dir, servicedir=servicedir))
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_RUNTIME_DIR": runtime,
            "LANG": "C.UTF-8",
        }
        self.bus = subprocess.Popen(
            ["dbus-run-session", "--config-file", config, "--",
             "sh", "-c", 'echo "$DBUS_SESSION_BUS_ADDRESS"; exec sleep 600'],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.env, start_new_session=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().decode().strip()
        self.daemons = []
        if keyring:
            self.start_keyring()

    def start_keyring(self):
        daemon = subprocess.Popen(
            ["gnome-keyring-daemon", "--foreground", "--components=secrets", "--unlock"],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.env)
        daemon.stdin.write(b"known-test-password")
        daemon.stdin.close()
        self.daemons.append(daemon)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            alias = self.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.secrets",
                              "--object-path", "/org/freedesktop/secrets",
                              "--method", "org.freedesktop.Secret.Service.ReadAlias", "default"])
            if LOGIN in alias.stdout:
                return
            time.sleep(0.1)
        raise RuntimeError("gnome-keyring did not come up")

    def lock_login(self):
        locked = self.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.secrets",
                           "--object-path", "/org/freedesktop/secrets",
                           "--method", "org.freedesktop.Secret.Service.Lock", f"['{LOGIN}']"])
        assert LOGIN in locked.stdout, locked

    def run(self, args, input="", env=None, timeout=60):
        data = input.encode() if isinstance(input, str) else input
        done = subprocess.run(args, input=data, capture_output=True, env=env or self.env, timeout=timeout)
        return subprocess.CompletedProcess(args, done.returncode, done.stdout.decode(errors="replace"),
                                           done.stderr.decode(errors="replace"))

    def secret_tool_store(self, account, secret):
        done = self.run(["secret-tool", "store", "--label=written by secret-tool",
                         "service", SERVICE, "account", account], input=secret)
        assert done.returncode == 0, done

    def secret_tool_lookup(self, account):
        return self.run(["secret-tool", "lookup", "service", SERVICE, "account", account])

    def item_paths(self, account):
        found = self.run(["secret-tool", "search", "--all", "service", SERVICE, "account", account])
        return [line for line in found.stdout.splitlines() if line.startswith("[")]

    def store_token(self, input):
        return self.run([STORE_TOKEN_TOOL], input=input)

    def load(self, expect=None, limit_ms=None):
        args = [KEYCHAIN_TOOL] + (["--limit-ms", str(limit_ms)] if limit_ms else []) + ["load"]
        if expect is not None:
            args.append("--expect")
        done = self.run(args, input=expect or "")
        assert done.returncode == 0, done
        return done.stdout.splitlines()

    def close(self):
        for daemon in self.daemons:
            daemon.terminate()
            daemon.wait(10)
        os.killpg(self.bus.pid, signal.SIGTERM)
        self.bus.wait(10)
        self.bus.stdout.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class Monitor:
    """Records the names of the methods called on the Secret Service."""

    def __init__(self, session):
        self.process = subprocess.Popen(
            ["dbus-monitor", "--session", "type='method_call',destination='org.freedesktop.secrets'"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=session.env)
        self.process.stdout.readline()  # the monitor is in place once it reports anything

    def members(self):
        time.sleep(0.3)
        self.process.terminate()
        out = self.process.communicate(timeout=10)[0].decode(errors="replace")
        return {part.split("=", 1)[1] for part in out.split() if part.startswith("member=")}


class SessionTest(unittest.TestCase):
    keyring = True
    hung = False

    def setUp(self):
        self.session = Session(keyring=self.keyring, hung=self.hung)
        self.addCleanup(self.session.close)

    def assertKeyNeverShown(self, *outputs):
        for output in outputs:
            for key in (KEY_A, KEY_B, KEY_LEGACY):
                self.assertNotIn(key, output)


class UnlockedKeyring(SessionTest):
    def test_store_token_writes_the_trimmed_key_that_secret_tool_reads(self):
        stored = self.session.store_token(f"  {KEY_A}\n")
        self.assertEqual((stored.returncode, stored.stdout, stored.stderr), (0, CONFIRMATION, ""))

        lookup = self.session.secret_tool_lookup("bearer-token-app")
        self.assertEqual((lookup.returncode, lookup.stdout), (0, KEY_A))

        lines = self.session.load(expect=KEY_A)
        self.assertEqual(lines[:5], [f"{LEGACY}: нет в связке ключей", f"{APP}: прочитан без окна",
                                     f"используется: {APP}", "key: app", lines[4]])
        self.assertEqual(lines[5], "key matches")
        modified = float(lines[4].removeprefix("modified: "))
        self.assertAlmostEqual(modified, time.time() - SECONDS_1970_TO_2001, delta=10)
        self.assertKeyNeverShown(stored.stdout, stored.stderr, *lines)

    def test_storing_again_updates_the_same_item(self):
        self.assertEqual(self.session.store_token(KEY_A).returncode, 0)
        first = self.session.item_paths("bearer-token-app")
        first_modified = self.session.load()[4]
        time.sleep(1.1)
        self.assertEqual(self.session.store_token(KEY_B).returncode, 0)

        self.assertEqual(len(first), 1)
        self.assertEqual(self.session.item_paths("bearer-token-app"), first)
        self.assertEqual(self.session.secret_tool_lookup("bearer-token-app").stdout, KEY_B)
        lines = self.session.load(expect=KEY_B)
        self.assertEqual(lines[-1], "key matches")
        self.assertGreater(float(lines[4].removeprefix("modified: ")),
                           float(first_modified.removeprefix("modified: ")))

    def test_the_item_changed_last_is_used(self):
        self.session.secret_tool_store("bearer-token", KEY_LEGACY)
        time.sleep(1.1)
        self.assertEqual(self.session.store_token(KEY_A).returncode, 0)
        lines = self.session.load(expect=KEY_A)
        self.assertEqual(lines[:4], [f"{LEGACY}: прочитан без окна", f"{APP}: прочитан без окна",
                                     f"используется: {APP} — из двух прочитанных он изменён позже", "key: app"])
        self.assertEqual(lines[-1], "key matches")

        time.sleep(1.1)
        self.session.secret_tool_store("bearer-token", KEY_B)
        lines = self.session.load(expect=KEY_B)
        self.assertEqual(lines[2], f"используется: {LEGACY} — из двух прочитанных он изменён позже")
        self.assertEqual(lines[-1], "key matches")

    def test_storing_clears_the_signed_out_mark(self):
        folder = os.path.join(self.session.env["XDG_CONFIG_HOME"], "local.arkvel.control")
        os.makedirs(folder)
        settings = os.path.join(folder, "settings.json")
        with open(settings, "w") as f:
            f.write('{\n  "signedOut": true\n}')
        stored = self.session.store_token(KEY_A)
        self.assertEqual((stored.returncode, stored.stdout, stored.stderr), (0, CONFIRMATION, ""))
        with open(settings) as f:
            self.assertFalse(json.load(f).get("signedOut", False))

    def test_refused_input_stores_nothing(self):
        cases = [
            (b"   ", "Tesmara: Ключ доступа пустой\n"),
            (b"", "Tesmara: Ключ доступа пустой\n"),
            (b"akv_abc def", "Tesmara: В ключе доступа есть пробелы или недопустимые символы\n"),
            (KEY_A.encode() + b"\xff", "Tesmara: не удалось прочитать ключ из stdin: "
                                       "stream did not contain valid UTF-8\n"),
        ]
        for data, error in cases:
            with self.subTest(data=data):
                stored = self.session.store_token(data)
                self.assertEqual((stored.returncode, stored.stdout, stored.stderr), (1, "", error))
        self.assertEqual(self.session.item_paths("bearer-token-app"), [])

    def test_terminal_input_gives_the_usage_line(self):
        if shutil.which("script") is None:
            self.skipTest("script is not installed")
        done = self.session.run(["script", "-qec", STORE_TOKEN_TOOL, "/dev/null"])
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stdout.replace("\r\n", "\n"), USAGE + "\n")
        self.assertEqual(self.session.item_paths("bearer-token-app"), [])

    def test_delete_answers_whether_the_item_existed_and_spares_the_legacy_item(self):
        self.session.secret_tool_store("bearer-token", KEY_LEGACY)
        self.assertEqual(self.session.store_token(KEY_A).returncode, 0)
        delete = [KEYCHAIN_TOOL, "delete"]
        self.assertEqual(self.session.run(delete).stdout, "existed\n")
        self.assertEqual(self.session.run(delete).stdout, "absent\n")
        self.assertEqual(self.session.secret_tool_lookup("bearer-token").stdout, KEY_LEGACY)


class LockedKeyring(SessionTest):
    def test_lookup_answers_at_once_without_a_prompt(self):
        self.session.secret_tool_store("bearer-token", KEY_LEGACY)
        self.assertEqual(self.session.store_token(KEY_A).returncode, 0)
        self.session.lock_login()
        monitor = Monitor(self.session)

        started = time.monotonic()
        lines = self.session.load()
        elapsed = time.monotonic() - started

        self.assertEqual(lines, [f"{LEGACY}: пропущен — {WINDOW}", f"{APP}: пропущен — {WINDOW}",
                                 "ключ доступа не найден ни в одном элементе", "key: none"])
        self.assertLess(elapsed, 1.0)
        members = monitor.members()
        self.assertIn("SearchItems", members)
        self.assertTrue(members.isdisjoint({"Unlock", "Prompt"}), members)

    def test_store_and_delete_fail_without_a_prompt(self):
        self.session.secret_tool_store("bearer-token", KEY_LEGACY)
        self.session.lock_login()
        monitor = Monitor(self.session)

        # No app item yet: the new item would go into the locked collection.
        stored = self.session.store_token(KEY_A)
        self.assertEqual((stored.returncode, stored.stdout),  (1, ""))
        self.assertEqual(stored.stderr, f"Tesmara: Не удалось сохранить ключ в связке ключей: {WINDOW}\n")
        deleted = self.session.run([KEYCHAIN_TOOL, "delete"])
        self.assertEqual(deleted.stdout, "absent\n")

        members = monitor.members()
        self.assertIn("CreateItem", members)
        self.assertTrue(members.isdisjoint({"Unlock", "Prompt"}), members)
        self.assertKeyNeverShown(stored.stdout, stored.stderr)

    def test_replacing_a_locked_item_fails(self):
        self.assertEqual(self.session.store_token(KEY_A).returncode, 0)
        self.session.lock_login()
        stored = self.session.store_token(KEY_B)
        self.assertEqual(stored.returncode, 1)
        self.assertEqual(stored.stderr, f"Tesmara: Не удалось заменить ключ в связке ключей: {WINDOW}\n")
        deleted = self.session.run([KEYCHAIN_TOOL, "delete"])
        self.assertEqual((deleted.returncode, deleted.stdout),
                         (1, f"Не удалось удалить ключ из связки ключей: {WINDOW}\n"))


class NoSecretService(SessionTest):
    keyring = False

    def test_lookup_ends_with_keychain_not_found(self):
        started = time.monotonic()
        lines = self.session.load()
        self.assertLess(time.monotonic() - started, 2.0)
        self.assertEqual(lines, [f"{LEGACY}: пропущен — {NOT_FOUND}", f"{APP}: пропущен — {NOT_FOUND}",
                                 "ключ доступа не найден ни в одном элементе", "key: none"])

    def test_store_token_fails_with_keychain_not_found(self):
        stored = self.session.store_token(KEY_A)
        self.assertEqual((stored.returncode, stored.stdout), (1, ""))
        self.assertEqual(stored.stderr, f"Tesmara: Не удалось заменить ключ в связке ключей: {NOT_FOUND}\n")

    def test_no_session_bus_at_all(self):
        env = {k: v for k, v in self.session.env.items() if k != "DBUS_SESSION_BUS_ADDRESS"}
        done = self.session.run([KEYCHAIN_TOOL, "load"], env=env)
        self.assertEqual(done.stdout.splitlines()[:2],
                         [f"{LEGACY}: пропущен — {NOT_FOUND}", f"{APP}: пропущен — {NOT_FOUND}"])


class HungSecretService(SessionTest):
    keyring = False
    hung = True

    def test_lookup_gives_up_after_the_time_limit(self):
        started = time.monotonic()
        lines = self.session.load()
        elapsed = time.monotonic() - started
        self.assertEqual(lines, [f"{LEGACY}: пропущен — {NOT_FOUND}", f"{APP}: пропущен — {NOT_FOUND}",
                                 "ключ доступа не найден ни в одном элементе", "key: none"])
        # Two items, each waiting out the backend's limit of 3 seconds once.
        self.assertGreater(elapsed, 5.5)
        self.assertLess(elapsed, 9.0)


if __name__ == "__main__":
    if not (os.access(KEYCHAIN_TOOL, os.X_OK) and os.access(STORE_TOKEN_TOOL, os.X_OK)):
        sys.exit("ARKVEL_KEYCHAIN_TOOL and ARKVEL_STORE_TOKEN_TOOL must name the test tools")
    unittest.main()
