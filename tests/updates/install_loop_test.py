"""From the release target to an installed copy, over a local https feed.

The release target's rule packs the program's test build (it trusts the test CA and the release
key made here) and signs it with a key made here; the feed offers it as 2.4.3. The program's own
update probe accepts it, and the program's own check and install command put it in place of an
installed copy (`cmake --install` into a temporary prefix). A copy in a folder that cannot be
written is left whole, and the install answers the failure text.

Environment: ARKVEL_CMAKE, ARKVEL_BUILD (the build folder), ARKVEL_TESTCA_PROGRAM (the test build of the
program), ARKVEL_INSTALL_TOOL (the check and install command driver), ARKVEL_TEST_CA and
ARKVEL_TEST_KEY (the CA file and the release-key file the test build trusts), ARKVEL_SIGNING_KEY
(where the release target of the test build finds its secret key), ARKVEL_RELEASE_DIR (where it
puts the archive), ARKVEL_MINISIGN, ARKVEL_WITH_DISPLAY, ARKVEL_FEED_SERVER (the folder of
https_feed.py)."""

import base64
import hashlib
import json
import os
import re
import shutil
import stat
import subprocess
import sys
import tarfile
import tempfile
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source folders clean
sys.path.insert(0, os.environ["ARKVEL_FEED_SERVER"])
from https_feed import FeedServer, Route, make_ca, make_server_cert  # noqa: E402

CMAKE = os.environ.get("ARKVEL_CMAKE", "cmake")
BUILD = Path(os.environ["ARKVEL_BUILD"])
PROGRAM = Path(os.environ["ARKVEL_TESTCA_PROGRAM"])
TOOL = os.environ["ARKVEL_INSTALL_TOOL"]
TRUSTED_CA = Path(os.environ["ARKVEL_TEST_CA"])
TRUSTED_KEY = Path(os.environ["ARKVEL_TEST_KEY"])
SIGNING_KEY = Path(os.environ["ARKVEL_SIGNING_KEY"])
RELEASE_DIR = Path(os.environ["ARKVEL_RELEASE_DIR"])
MINISIGN = os.environ.get("ARKVEL_MINISIGN", "minisign")
WITH_DISPLAY = os.environ["ARKVEL_WITH_DISPLAY"]

ARCHIVE_NAME = "arkvel-2.4.2-linux-x86_64.tar.gz"
NOTES = "Исправления"
DISK_FAILURE = "Не удалось записать обновление на диск"


def digest(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def folder_state(folder):
    """Every name in the folder with its mode, size and digest."""
    return {entry.name: (entry.stat().st_mode, entry.stat().st_size, digest(entry))
            for entry in sorted(Path(folder).iterdir(), key=lambda e: e.name)}


def install_prefix(prefix):
    subprocess.run([CMAKE, "--install", str(BUILD), "--prefix", str(prefix)], check=True, capture_output=True)
    return prefix / "bin" / "arkvel"


def read_only_runner(folder):
    """A command prefix under which `folder` cannot be written and the tool still runs, or None
    with what was tried. Best first: a read-only bind mount in a mount namespace of its own,
    which holds for root too; then a folder without write permission, entered as user nobody
    when this is root."""
    mount = 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" && shift && exec "$@"'
    ways = [("a read-only bind mount",
             ["unshare", "--user", "--map-root-user", "--mount", "sh", "-c", mount, "_", str(folder)], None)]
    if os.geteuid() == 0:
        ways.append(("user nobody", ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"], 0o555))
    else:
        ways.append(("no write permission", [], 0o555))
    tried = []
    for name, runner, mode in ways:
        if runner and not shutil.which(runner[0]):
            tried.append(f"{name}: no {runner[0]}")
            continue
        if mode is not None:
            folder.chmod(mode)
        check = subprocess.run([*runner, "sh", "-c", 'test ! -w "$0" && test -x "$1" && test -r "$2" && test -r "$3"',
                                str(folder), TOOL, str(TRUSTED_CA), str(TRUSTED_KEY)], capture_output=True, text=True)
        if check.returncode == 0:
            return runner, None
        tried.append(f"{name}: {check.stderr.strip() or 'the folder stays writable, or the tool is out of reach'}")
    return None, "; ".join(tried)


class InstallLoop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="arkvel-install-loop-"))
        cls.work.chmod(0o755)  # open to the unprivileged user of the read-only case
        ca_cert, ca_key = make_ca(TRUSTED_CA.parent)
        assert ca_cert == TRUSTED_CA
        cert, key = make_server_cert(cls.work, ca_cert, ca_key)
        ca_key.unlink()  # nothing more is signed with it

        # A throwaway release key: the secret half where the release target reads it, the public
        # half where the test build of the program reads its key.
        SIGNING_KEY.parent.mkdir(parents=True, exist_ok=True)
        public = cls.work / "release.pub"
        subprocess.run([MINISIGN, "-G", "-W", "-f", "-p", str(public), "-s", str(SIGNING_KEY)],
                       check=True, capture_output=True)
        TRUSTED_KEY.write_text(base64.b64encode(public.read_bytes()).decode())

        made = subprocess.run([CMAKE, "--build", str(BUILD), "--target", "release_testca"],
                              capture_output=True, text=True)
        assert made.returncode == 0, made.stdout + made.stderr
        cls.archive = RELEASE_DIR / ARCHIVE_NAME
        cls.signature = (RELEASE_DIR / (ARCHIVE_NAME + ".sig")).read_text()

        cls.feed = FeedServer(cert, key)
        feed = {"version": "2.4.3", "notes": NOTES, "pub_date": "2026-12-01T12:00:00Z",
                "platforms": {"linux-x86_64": {"url": cls.feed.url("/" + ARCHIVE_NAME),
                                               "signature": cls.signature}}}
        cls.feed.routes["/latest.json"] = Route(200, json.dumps(feed).encode(), {"Content-Type": "application/json"})
        cls.feed.routes["/" + ARCHIVE_NAME] = Route(200, cls.archive.read_bytes())
        cls.endpoint = cls.feed.url("/latest.json")

    @classmethod
    def tearDownClass(cls):
        cls.feed.close()
        for folder in cls.work.rglob("*"):
            if folder.is_dir():
                folder.chmod(0o755)
        shutil.rmtree(cls.work, ignore_errors=True)
        shutil.rmtree(TRUSTED_CA.parent, ignore_errors=True)
        shutil.rmtree(TRUSTED_KEY.parent, ignore_errors=True)
        shutil.rmtree(RELEASE_DIR, ignore_errors=True)

    def install_tool(self, installed, runner=()):
        """The program's check and install command against the feed, aimed at `installed`."""
        done = subprocess.run([*runner, TOOL, self.endpoint, str(installed)], capture_output=True, text=True,
                              timeout=240)
        self.assertEqual(done.returncode, 0, done.stderr)
        return json.loads(done.stdout), done.stderr

    def assertDownloaded(self, out):
        names = [event["event"] for event in out["events"]]
        self.assertEqual(names[0], "updates://available", names)
        self.assertEqual(names[-1], "updates://ready", names)
        self.assertEqual(out["events"][-1]["payload"], {"version": "2.4.3", "notes": NOTES, "manual": True})

    def test_release_target_archive_holds_the_one_program(self):
        with tarfile.open(self.archive, "r:gz") as archive:
            members = archive.getmembers()
            self.assertEqual([(m.name, m.isfile()) for m in members], [("arkvel", True)])
            self.assertEqual(stat.S_IMODE(members[0].mode), 0o755)
            self.assertEqual(archive.extractfile(members[0]).read(), PROGRAM.read_bytes())

    def test_probe_accepts_and_install_replaces_the_installed_program(self):
        home = self.work / "home"
        home.mkdir()
        env = {k: v for k, v in os.environ.items() if not k.startswith("ARKVEL_")}
        env.update(HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"), XDG_DATA_HOME=str(home / ".local/share"),
                   XDG_CACHE_HOME=str(home / ".cache"), ARKVEL_HEADLESS_CHECK="1", ARKVEL_UPDATE_PROBE="1",
                   ARKVEL_UPDATE_ENDPOINT=self.endpoint)
        probe = subprocess.run([WITH_DISPLAY, str(PROGRAM)], env=env, capture_output=True, text=True, timeout=240)
        self.assertEqual(probe.returncode, 0, probe.stdout + probe.stderr)
        size = f"{self.archive.stat().st_size / 1048576:.1f}".replace(".", ",")
        accepted = re.escape(f"[ок]   обновление 2.4.3 найдено, скачано {size} МБ, подпись верна")
        self.assertRegex(probe.stdout, re.compile("^" + accepted + r" \(за \d+,\d с\)$", re.M))

        installed = install_prefix(self.work / "pre fix")
        old = digest(installed)
        self.assertNotEqual(old, digest(PROGRAM))
        out, stderr = self.install_tool(installed)
        self.assertDownloaded(out)
        self.assertIsNone(out["install"], stderr)
        self.assertEqual(out["restart"], str(installed))
        self.assertIsNone(out["pending"])
        self.assertEqual(digest(installed), digest(PROGRAM))
        self.assertEqual(stat.S_IMODE(installed.stat().st_mode), 0o755)
        self.assertEqual(sorted(p.name for p in installed.parent.iterdir()), ["arkvel"])

    def test_read_only_folder_keeps_the_program_and_answers_the_failure_text(self):
        installed = install_prefix(self.work / "read-only")
        runner, reason = read_only_runner(installed.parent)
        if runner is None:
            self.skipTest("no way to make a folder read-only here: " + reason)
        before = folder_state(installed.parent)
        out, stderr = self.install_tool(installed, runner)
        self.assertDownloaded(out)
        self.assertEqual(out["install"], DISK_FAILURE)
        self.assertIsNone(out["restart"])
        self.assertEqual(out["pending"], {"version": "2.4.3", "notes": NOTES})  # it waits again
        self.assertRegex(stderr, r"Tesmara: обновление 2\.4\.3 не встало: cannot create a file in ")
        self.assertEqual(folder_state(installed.parent), before)


if __name__ == "__main__":
    unittest.main()
