"""The real program in headless-check mode, end to end.

Each case runs the program under a virtual display with its own session bus, keyring and home,
against the recording fake server, and checks the lines it prints, its exit status and what
reached the server.

Usage: headless_check_test.py <arkvel> [unittest args]
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "fake_server"))
from fake_server import FakeServer  # noqa: E402
from display import keyring_step  # noqa: E402

PROGRAM = None
KEY = "akv_E2eTestKey0123456789abcdefghijABCDEFGHIJ012345"
HEADER = re.compile(r"^Tesmara 2\.4\.2 — проверка без окна \(pid \d+\)$")


def run_program(home, env_extra, keyring=True, store_key=None, timeout=120):
    """Starts a session bus (and an unlocked keyring), optionally stores a key, then runs the
    program in headless-check mode; answers (exit status, stdout lines)."""
    env = {
        "PATH": os.environ["PATH"],
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_RUNTIME_DIR": os.path.join(home, "run"),
        "ARKVEL_HEADLESS_CHECK": "1",
        "GTK_A11Y": "none",
    }
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    env.update(env_extra)
    steps = []
    if keyring:
        steps.append(keyring_step(store_key))
    elif store_key:
        steps.append('printf %s "$E2E_KEY" | "$E2E_PROGRAM" --store-token >/dev/null')
    steps.append('exec "$E2E_PROGRAM"')
    env["E2E_PROGRAM"] = PROGRAM
    env["E2E_KEY"] = store_key or ""
    script = "; ".join(steps)
    # The bus is started apart from the program's own output (see with_display.sh).
    cmd = [os.path.join(HERE, "with_display.sh"), "sh", "-c", script]
    done = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    return done.returncode, done.stdout.decode().splitlines()


class HeadlessCheck(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.home, ignore_errors=True)

    def assert_lines_in_order(self, lines, patterns):
        at = 0
        for pattern in patterns:
            while at < len(lines) and not re.fullmatch(pattern, lines[at]):
                at += 1
            self.assertLess(at, len(lines), f"no line matching {pattern!r} in order:\n" + "\n".join(lines))
            at += 1

    def test_green_run_against_the_server(self):
        routes = [
            {"path": "/health/live", "status": 200, "body": "ok"},
            {"path": "/v1/methods", "status": 200, "headers": [["Content-Type", "application/json"]],
             "body": '[{"code":"telegram"},{"code":"bothub"},{"name":"без кода"}]'},
        ]
        with FakeServer(routes=routes) as server:
            status, lines = run_program(self.home, {"ARKVEL_SERVER_URL": server.url}, store_key=KEY)
            requests = server.requests()
        self.assertEqual(status, 0, "\n".join(lines))
        self.assertRegex(lines[0], HEADER)
        self.assert_lines_in_order(lines, [
            r"\[ок\]   системные окна связки ключей запрещены на весь процесс",
            r"       подпись программы: .+",
            r"       адрес сервера: " + re.escape(server.url.rstrip("/")),
            r"       обновления: в проверке без окна выключены — ни сети, ни событий \(проба: ARKVEL_UPDATE_PROBE=1\)",
            r"       отметка об установке \(/install/ping\): в проверке без окна не отправляется",
            r"\[ок\]   ключ доступа прочитан без окна за \d+ мс — элемент приложения \(bearer-token-app\)",
            r"\[ок\]   сервер жив: GET /health/live → 200 за \d+ мс",
            r"\[ок\]   методы: GET /v1/methods → 200 за \d+ мс, методов: 2 \(telegram, bothub\)",
            r"\[ок\]   интерфейс отрисован через \d+,\d с после запуска",
            r"       запросов интерфейса к серверу за время проверки: \d+, из них с ошибкой: \d+",
            r"\[ок\]   окно так и не показано",
        ])
        self.assertEqual(lines[-1], "итог: всё в порядке")
        self.assertFalse([l for l in lines if l.startswith("[сбой]")])

        methods = [r for r in requests if r["path"] == "/v1/methods"]
        self.assertTrue(methods)
        names = [n.lower() for n, _ in methods[0]["headers"]]
        ours = [n for n in names if n in ("accept", "x-fenk-actor", "authorization")]
        self.assertEqual(ours, ["accept", "x-fenk-actor", "authorization"])
        headers = {n.lower(): v for n, v in methods[0]["headers"]}
        self.assertEqual(headers["authorization"], "Bearer " + KEY)
        self.assertEqual(headers["x-fenk-actor"], "arkvel-app")
        self.assertEqual(headers["user-agent"], "arkvel-desktop/2")
        for r in requests:  # nothing but the check's and the page's own requests
            self.assertTrue(r["path"] == "/health/live" or r["path"].startswith("/v1/"), r["path"])
            self.assertNotEqual(r["path"], "/install/ping")

    def test_no_key_and_a_closed_port(self):
        with FakeServer(routes=[]) as server:
            url = server.url
        status, lines = run_program(self.home, {"ARKVEL_SERVER_URL": url})
        self.assertEqual(status, 1, "\n".join(lines))
        self.assert_lines_in_order(lines, [
            r"\[сбой\] ключ доступа не прочитан \(поиск занял \d+ мс\)",
            r"\[сбой\] сервер не ответил на /health/live: connect failed: .+",
            r"\[сбой\] методы: GET /v1/methods → 401",
            r"\[ок\]   интерфейс отрисован через \d+,\d с после запуска",
        ])
        self.assertEqual(lines[-1], "итог: есть сбои")

    def test_signed_out_and_a_refused_address(self):
        config = os.path.join(self.home, ".config", "local.arkvel.control")
        os.makedirs(config)
        with open(os.path.join(config, "settings.json"), "w") as f:
            f.write('{\n  "baseUrl": "http://127.0.0.1:9",\n  "signedOut": true\n}')
        status, lines = run_program(self.home, {"ARKVEL_SERVER_URL": "http://example.org/"})
        self.assertEqual(status, 1)
        self.assertIn("       адрес сервера: http://127.0.0.1:9", lines)
        self.assertIn("[сбой] вход не выполнен: в приложении нажато «Выйти», ключи из связки не используются "
                      "до нового входа", lines)

    def test_against_the_loopback_demo_server(self):
        web = os.path.join(HERE, "..", "..", "web")
        # Its own process group: npm starts node as a child, and both must go when the test ends.
        demo = subprocess.Popen(["npm", "run", "--silent", "demo-server", "--", "--port", "0"], cwd=web,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                start_new_session=True)
        try:
            first = demo.stdout.readline().strip()
            self.assertRegex(first, r"^port \d+$")
            url = "http://127.0.0.1:" + first.split()[1]
            status, lines = run_program(self.home, {"ARKVEL_SERVER_URL": url}, store_key=KEY)
        finally:
            os.killpg(demo.pid, signal.SIGTERM)
            demo.wait()
        self.assert_lines_in_order(lines, [
            r"\[ок\]   ключ доступа прочитан без окна за \d+ мс — элемент приложения \(bearer-token-app\)",
            r"\[ок\]   сервер жив: GET /health/live → 200 за \d+ мс",
            r"\[ок\]   методы: GET /v1/methods → 200 за \d+ мс, методов: [1-9]\d* \(.+\)",
        ])
        self.assertEqual((status, lines[-1]), (0, "итог: всё в порядке"), "\n".join(lines))

    def test_normalised_address_and_a_bad_probe_value(self):
        status, lines = run_program(self.home, {"ARKVEL_SERVER_URL": "  http://127.0.0.1:9/api/  "}, keyring=False)
        self.assertIn("       адрес сервера: http://127.0.0.1:9/api", lines)

        status, lines = run_program(self.home, {"ARKVEL_UPDATE_PROBE": " ANY "}, keyring=False)
        self.assertEqual(status, 1)
        self.assertEqual(lines, ["[сбой] ARKVEL_UPDATE_PROBE=ANY: ждали 1 или any", "итог: есть сбои"])


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
