"""The updater component against a local https feed: a CA made here with openssl (at the
path the test build trusts), a release signed here with minisign, Python's ssl serving.

Environment: ARKVEL_UPDATER_TOOL (the test build's tool), ARKVEL_UPDATER_TEST_CA (the CA
file the test build trusts), ARKVEL_MINISIGN."""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, str(Path(__file__).parent))
from https_feed import FeedServer, Route, make_ca, make_server_cert  # noqa: E402

TOOL = os.environ["ARKVEL_UPDATER_TOOL"]
TRUSTED_CA = Path(os.environ["ARKVEL_UPDATER_TEST_CA"])
MINISIGN = os.environ.get("ARKVEL_MINISIGN", "minisign")

ARCHIVE_SIZE = 1_572_864


def run_tool(command, *args, env=None):
    done = subprocess.run([TOOL, command, *args], capture_output=True, text=True, timeout=60, env=env)
    if done.returncode != 0:
        raise AssertionError(f"tool failed ({done.returncode}): {done.stderr}")
    return json.loads(done.stdout)


class HttpsFeed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="arkvel-feed-"))
        ca_cert, ca_key = make_ca(TRUSTED_CA.parent)
        assert ca_cert == TRUSTED_CA
        cert, key = make_server_cert(cls.work, ca_cert, ca_key)
        ca_key.unlink()  # nothing more is signed with it

        subprocess.run([MINISIGN, "-G", "-W", "-p", str(cls.work / "k.pub"), "-s", str(cls.work / "k.key")],
                       check=True, capture_output=True)
        cls.pubkey = base64.b64encode((cls.work / "k.pub").read_bytes()).decode()
        assert len(cls.pubkey) == 152
        cls.archive = os.urandom(ARCHIVE_SIZE)
        (cls.work / "arkvel.tar.gz").write_bytes(cls.archive)
        subprocess.run([MINISIGN, "-S", "-s", str(cls.work / "k.key"), "-m", str(cls.work / "arkvel.tar.gz")],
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

    def setUp(self):
        for server in (self.https, self.http):
            server.routes.clear()
            server.requests.clear()

    def feed(self, version="2.4.3", archive_path="/arkvel.tar.gz", path="/latest.json", **extra):
        body = {"version": version, "notes": "Исправления", "pub_date": "2024-05-01T12:00:00Z",
                "platforms": {"linux-x86_64": {"url": self.https.url(archive_path), "signature": self.signature}}}
        body.update(extra)
        self.https.routes[path] = Route(200, json.dumps(body).encode(), {"Content-Type": "application/json"})
        return self.https.url(path)

    def tool(self, command, feed, *args, env=None):
        return run_tool(command, "--feed", feed, "--pubkey", self.pubkey, *args, env=env)

    # ---- the feed ----

    def test_check_reads_the_feed(self):
        feed = self.feed()
        self.assertEqual(self.tool("check", feed),
                         {"result": "offered", "version": "2.4.3", "notes": "Исправления",
                          "url": self.https.url("/arkvel.tar.gz")})
        self.assertEqual(self.tool("check", self.feed(version="v2.4.2")), {"result": "none"})
        self.https.routes["/latest.json"] = Route(204)
        self.assertEqual(self.tool("check", feed), {"result": "none"})

    def test_feed_failures(self):
        cases = [
            (Route(404, b"missing"), "FeedUnavailable", "Сервер обновлений не отдал описание выпуска"),
            (Route(200, b"<html>"), "FeedInvalid", "Сервер обновлений не отдал описание выпуска"),
            (Route(200, json.dumps({"version": "2.4.3", "platforms": {"darwin-x86_64": {
                "url": "https://x.invalid/a", "signature": "s"}}}).encode()),
             "NoPlatform", "В описании выпуска нет сборки для этого компьютера"),
            (Route(200, b"{}", delay=3), "Http", "Сервер обновлений отвечает слишком долго"),
        ]
        for route, kind, sentence in cases:
            with self.subTest(kind=kind):
                self.https.routes["/latest.json"] = route
                got = self.tool("check", self.https.url("/latest.json"), "--check-timeout-ms", "700")
                self.assertEqual((got["kind"], got["sentence"]), (kind, sentence), got)

    def test_later_feed_address_answers_when_the_first_gives_no_release(self):
        feed = self.feed()
        got = self.tool("check", self.https.url("/gone.json"), "--feed", feed)
        self.assertEqual(got["version"], "2.4.3")

    def test_http_feed_is_refused_before_any_request(self):
        self.http.routes["/latest.json"] = Route(200, b"{}")
        got = self.tool("check", self.http.url("/latest.json"))
        self.assertEqual((got["kind"], got["sentence"]),
                         ("InsecureUrl", "Адрес обновлений должен начинаться с https://"))
        self.assertEqual(self.http.requests, [])

    def test_certificate_from_another_ca_is_refused(self):
        folder = self.work / "untrusted"
        ca_cert, ca_key = make_ca(folder / "ca", "Someone Else")
        cert, key = make_server_cert(folder, ca_cert, ca_key)
        stranger = FeedServer(cert, key)
        try:
            stranger.routes["/latest.json"] = Route(200, b"{}")
            got = self.tool("check", stranger.url("/latest.json"))
            self.assertEqual((got["kind"], got["sentence"]), ("Http", "Нет связи с сервером обновлений"))
            self.assertIn("certificate", got["description"])
            self.assertEqual(stranger.requests, [])
        finally:
            stranger.close()

    def test_proxy_settings_of_the_environment_are_ignored(self):
        env = dict(os.environ, https_proxy="http://127.0.0.1:9", HTTPS_PROXY="http://127.0.0.1:9",
                   all_proxy="http://127.0.0.1:9", ALL_PROXY="http://127.0.0.1:9")
        self.assertEqual(self.tool("check", self.feed(), env=env)["result"], "offered")

    # ---- the download ----

    def test_download_verifies_and_reports_every_chunk(self):
        self.https.routes["/arkvel.tar.gz"] = Route(200, self.archive)
        got = self.tool("download", self.feed())
        self.assertEqual(got["result"], "downloaded", got)
        self.assertEqual(got["bytes"], ARCHIVE_SIZE)
        self.assertEqual(sum(length for length, _ in got["chunks"]), ARCHIVE_SIZE)
        self.assertGreater(len(got["chunks"]), 1)
        self.assertEqual({total for _, total in got["chunks"]}, {ARCHIVE_SIZE})
        # Nothing but what a download needs reaches the release server.
        for method, path, headers in self.https.requests:
            self.assertEqual(sorted(h.lower() for h in headers), ["accept", "host"], (path, headers))

    def test_download_without_announced_size(self):
        self.https.routes["/arkvel.tar.gz"] = Route(200, self.archive, chunked=True)
        got = self.tool("download", self.feed())
        self.assertEqual(got["result"], "downloaded", got)
        self.assertEqual({total for _, total in got["chunks"]}, {None})

    def test_download_failures(self):
        tampered = bytearray(self.archive)
        tampered[12345] ^= 0x40
        cases = [
            ("tampered", Route(200, bytes(tampered)), [], "Signature",
             "Подпись обновления не сошлась — такое обновление не ставится"),
            ("missing", Route(404, b"missing"), [], "Network", "Сервер обновлений не отдал архив обновления"),
            ("over the cap, announced", Route(200, self.archive), ["--max-bytes", "1000"], "TooLarge",
             "Не удалось обновиться"),
            ("over the cap, not announced", Route(200, self.archive, chunked=True), ["--max-bytes", "100000"],
             "TooLarge", "Не удалось обновиться"),
            ("too slow", Route(200, self.archive, delay=10), ["--download-timeout-ms", "700"], "Http",
             "Сервер обновлений отвечает слишком долго"),
            ("abandoned by the caller", Route(200, self.archive, delay=10), ["--stop-after-ms", "300"], "Cancelled",
             "Не удалось обновиться"),
        ]
        for name, route, args, kind, sentence in cases:
            with self.subTest(name):
                self.https.routes["/arkvel.tar.gz"] = route
                started = time.monotonic()
                got = self.tool("download", self.feed(), *args)
                self.assertLess(time.monotonic() - started, 8)  # well before the slow answer, even on a busy machine
                self.assertEqual((got["kind"], got["sentence"]), (kind, sentence), got)
                if kind == "TooLarge":  # nothing past the cap reached the handler
                    self.assertLessEqual(sum(length for length, _ in got["chunks"]), int(args[1]))

    def test_redirects_are_followed_over_https_only(self):
        self.https.routes["/arkvel.tar.gz"] = Route(200, self.archive)
        self.https.routes["/moved"] = Route(302, b"", {"Location": "/arkvel.tar.gz"})
        got = self.tool("download", self.feed(archive_path="/moved"))
        self.assertEqual(got["result"], "downloaded", got)

        self.http.routes["/arkvel.tar.gz"] = Route(200, self.archive)
        self.https.routes["/moved"] = Route(302, b"", {"Location": self.http.url("/arkvel.tar.gz")})
        got = self.tool("download", self.feed(archive_path="/moved"))
        self.assertEqual((got["result"], got["kind"]), ("error", "Http"), got)
        self.assertEqual(self.http.requests, [])

    def test_http_archive_address_is_refused(self):
        self.http.routes["/arkvel.tar.gz"] = Route(200, self.archive)
        body = {"version": "2.4.3", "url": self.http.url("/arkvel.tar.gz"), "signature": self.signature}
        self.https.routes["/latest.json"] = Route(200, json.dumps(body).encode())
        got = self.tool("download", self.https.url("/latest.json"))
        self.assertEqual(got["kind"], "InsecureUrl", got)
        self.assertEqual(self.http.requests, [])


if __name__ == "__main__":
    unittest.main()
