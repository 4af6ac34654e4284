"""The update-probe run of the real program (its test build) against a local https feed: the
CA and the release key are made here, at the paths the test build trusts; Python's ssl serves.

Environment: ARKVEL_TESTCA_PROGRAM (the test build of the program), ARKVEL_TEST_CA and
ARKVEL_TEST_KEY (the CA file and the release-key file it trusts), ARKVEL_MINISIGN,
ARKVEL_WITH_DISPLAY (runs a command under a virtual display), ARKVEL_FEED_SERVER (the folder of
https_feed.py)."""

import base64
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source folders clean
sys.path.insert(0, os.environ["ARKVEL_FEED_SERVER"])
from https_feed import FeedServer, Route, make_ca, make_server_cert  # noqa: E402

PROGRAM = os.environ["ARKVEL_TESTCA_PROGRAM"]
TRUSTED_CA = Path(os.environ["ARKVEL_TEST_CA"])
TRUSTED_KEY = Path(os.environ["ARKVEL_TEST_KEY"])
MINISIGN = os.environ.get("ARKVEL_MINISIGN", "minisign")
WITH_DISPLAY = os.environ["ARKVEL_WITH_DISPLAY"]

ARCHIVE_SIZE = 1_572_864
HEADER = r"Tesmara 2\.4\.2 — проба обновлений без окна \(pid \d+\)"
KEYCHAIN = re.escape("[ок]   системные окна связки ключей запрещены на весь процесс")
NOTHING_INSTALLED = re.escape("       ничего не ставится и не перезапускается")
ANY_MODE = re.escape("       режим any: скачать то, что раздаётся, даже если оно не новее установленного")
TOOK = r" \(за \d+,\d с\)"
ALL_WELL = re.escape("итог: всё в порядке")
FAILED = re.escape("итог: есть сбои")


def digest(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


class ProbeRun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="arkvel-probe-"))
        ca_cert, ca_key = make_ca(TRUSTED_CA.parent)
        assert ca_cert == TRUSTED_CA
        cert, key = make_server_cert(cls.work, ca_cert, ca_key)
        ca_key.unlink()  # nothing more is signed with it

        subprocess.run([MINISIGN, "-G", "-W", "-p", str(cls.work / "k.pub"), "-s", str(cls.work / "k.key")],
                       check=True, capture_output=True)
        TRUSTED_KEY.parent.mkdir(parents=True, exist_ok=True)
        TRUSTED_KEY.write_text(base64.b64encode((cls.work / "k.pub").read_bytes()).decode())
        cls.archive = os.urandom(ARCHIVE_SIZE)
        archive_file = cls.work / "arkvel.tar.gz"
        archive_file.write_bytes(cls.archive)
        subprocess.run([MINISIGN, "-S", "-s", str(cls.work / "k.key"), "-m", str(archive_file)],
                       check=True, capture_output=True)
        cls.signature = base64.b64encode((cls.work / "arkvel.tar.gz.minisig").read_bytes()).decode()

        cls.https = FeedServer(cert, key)
        cls.http = FeedServer()

    @classmethod
    def tearDownClass(cls):
        cls.https.close()
        cls.http.close()
        shutil.rmtree(cls.work, ignore_errors=True)
        shutil.rmtree(TRUSTED_CA.parent, ignore_errors=True)
        shutil.rmtree(TRUSTED_KEY.parent, ignore_errors=True)

    def setUp(self):
        for server in (self.https, self.http):
            server.routes.clear()
            server.requests.clear()

    def serve(self, version, archive=None):
        """Offers `version` in the feed with the signed archive (or other bytes under its signature)."""
        feed = {"version": version, "notes": "Исправления", "pub_date": "2024-05-01T12:00:00Z",
                "platforms": {"linux-x86_64": {"url": self.https.url("/arkvel.tar.gz"),
                                               "signature": self.signature}}}
        self.https.routes["/latest.json"] = Route(200, json.dumps(feed).encode(),
                                                  {"Content-Type": "application/json"})
        self.https.routes["/arkvel.tar.gz"] = Route(200, self.archive if archive is None else archive)
        return self.https.url("/latest.json")

    def probe(self, mode, endpoint):
        """Runs the program's probe; answers its exit status and its lines."""
        home = self.work / "home"
        shutil.rmtree(home, ignore_errors=True)
        home.mkdir()
        env = {k: v for k, v in os.environ.items() if not k.startswith("ARKVEL_")}
        env.update(HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"), XDG_DATA_HOME=str(home / ".local/share"),
                   XDG_CACHE_HOME=str(home / ".cache"), ARKVEL_HEADLESS_CHECK="1", ARKVEL_UPDATE_PROBE=mode,
                   ARKVEL_UPDATE_ENDPOINT=endpoint)
        done = subprocess.run([WITH_DISPLAY, PROGRAM], env=env, capture_output=True, text=True, timeout=180)
        return done.returncode, done.stdout.splitlines(), done.stderr

    def assertLines(self, lines, patterns):
        self.assertEqual(len(lines), len(patterns), lines)
        for line, pattern in zip(lines, patterns):
            self.assertRegex(line, "^" + pattern + "$")

    def test_newer_release_is_downloaded_and_verified_and_nothing_installed(self):
        endpoint = self.serve("2.4.3")
        before = digest(PROGRAM)
        status, lines, stderr = self.probe("1", endpoint)
        self.assertLines(lines, [
            HEADER, KEYCHAIN,
            re.escape("       описание выпуска: " + endpoint),
            NOTHING_INSTALLED,
            re.escape("[ок]   обновление 2.4.3 найдено, скачано 1,5 МБ, подпись верна") + TOOK,
            ALL_WELL,
        ])
        self.assertEqual(status, 0, stderr)
        self.assertEqual([path for _, path, _ in self.https.requests], ["/latest.json", "/arkvel.tar.gz"])
        self.assertEqual(digest(PROGRAM), before)

    def test_tampered_archive_fails_the_signature(self):
        tampered = bytearray(self.archive)
        tampered[777_777] ^= 0x01
        status, lines, stderr = self.probe("1", self.serve("2.4.3", bytes(tampered)))
        self.assertLines(lines, [
            HEADER, KEYCHAIN, r"       описание выпуска: .*", NOTHING_INSTALLED,
            re.escape("[сбой] обновление 2.4.3 не скачалось или не прошло проверку: "
                      "Подпись обновления не сошлась — такое обновление не ставится (") + r".+\)",
            FAILED,
        ])
        self.assertEqual(status, 1, stderr)

    def test_http_endpoint_is_refused_before_any_request(self):
        self.http.routes["/latest.json"] = Route(200, b"{}")
        status, lines, stderr = self.probe("1", self.http.url("/latest.json"))
        self.assertLines(lines, [
            HEADER, KEYCHAIN,
            re.escape("[сбой] ARKVEL_UPDATE_ENDPOINT: адрес должен начинаться с https://"),
            FAILED,
        ])
        self.assertEqual(status, 1, stderr)
        self.assertEqual(self.http.requests, [])
        self.assertEqual(self.https.requests, [])

    def test_installed_version_counts_only_with_any(self):
        endpoint = self.serve("2.4.2")
        status, lines, stderr = self.probe("any", endpoint)
        self.assertLines(lines, [
            HEADER, KEYCHAIN, r"       описание выпуска: .*", ANY_MODE, NOTHING_INSTALLED,
            re.escape("[ок]   обновление 2.4.2 найдено, скачано 1,5 МБ, подпись верна"
                      " — та же версия, что установлена: проверена сама раздача") + TOOK,
            ALL_WELL,
        ])
        self.assertEqual(status, 0, stderr)

        self.https.requests.clear()
        status, lines, stderr = self.probe("1", endpoint)
        self.assertLines(lines, [
            HEADER, KEYCHAIN, r"       описание выпуска: .*", NOTHING_INSTALLED,
            re.escape("[ок]   установлена последняя версия 2.4.2 (на сервере — 2.4.2), скачивать нечего") + TOOK,
            ALL_WELL,
        ])
        self.assertEqual(status, 0, stderr)
        self.assertEqual([path for _, path, _ in self.https.requests], ["/latest.json"])


if __name__ == "__main__":
    unittest.main()
