#!/usr/bin/env python3
"""The page and the shell take the outside-link hosts from the same CMake settings.

Configures this source tree afresh with hosts that are not the defaults, builds only the
shell's link rules (links_check_tool), builds the page's link module with the environment that
configuration gives the interface build, and checks that the shell opens the links the page
builds, and refuses the same links on the default hosts.

Usage: link_hosts_test.py <source dir> <cmake> <node>
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE, CMAKE, NODE = sys.argv[1:4]
del sys.argv[1:4]

HOSTS = {
    "LOOKUP_BOT_USERNAME": "tesmara_probe_bot",
    "YANDEX_MAPS_HOSTS": "maps.example.ru;maps.example.com",
    "TWOGIS_HOST": "firms.example",
    "REGISTRY_HOSTS": "cards.example;registry.example",
    "TELEGRAM_LINK_HOST": "tg.example",
    "WHATSAPP_LINK_HOST": "wa.example",
    "MAX_LINK_HOST": "max.example",
}


def run(*command, cwd=None):
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(command)} failed:\n{done.stdout}\n{done.stderr}")
    return done.stdout


class LinkHostsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="arkvel-link-hosts-")
        build = os.path.join(cls.work.name, "build")
        settings = [f"-D{name}={value}" for name, value in HOSTS.items()]
        run(CMAKE, "-S", SOURCE, "-B", build, "-G", "Ninja", "-DARKVEL_BUILD_WEB=OFF", *settings)
        run(CMAKE, "--build", build, "--target", "links_check_tool", "-j2")
        cls.tool = os.path.join(build, "tests", "shell", "links_check_tool")
        with open(os.path.join(build, "web-link-hosts.env"), encoding="utf-8") as f:
            env = dict(line.split("=", 1) for line in f.read().splitlines() if line)
        # The page's module as the interface build compiles it: import.meta.env from that environment.
        web = os.path.join(SOURCE, "web")
        bundle = os.path.join(cls.work.name, "linkHosts.mjs")
        script = """
const [rolldown, entry, file, env] = process.argv.slice(1);
const { build } = await import(rolldown);
await build({ input: entry, output: { file, format: "esm" }, transform: { define: { "import.meta.env": env } },
  logLevel: "silent" });
const module = await import(file);
console.log(JSON.stringify(module));
"""
        cls.page = json.loads(run(NODE, "--input-type=module", "-e", script,
                                  os.path.join(web, "node_modules", "rolldown", "dist", "index.mjs"),
                                  os.path.join(web, "lib", "linkHosts.ts"), bundle, json.dumps(env)))

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def verdicts(self, links):
        return run(self.tool, *links).split()

    def test_the_page_gets_every_configured_value(self):
        hosts = self.page["linkHosts"]
        self.assertEqual(hosts["lookupBotUsername"], "tesmara_probe_bot")
        self.assertEqual(hosts["yandexMaps"], ["maps.example.ru", "maps.example.com"])
        self.assertEqual(hosts["twogis"], "firms.example")
        self.assertEqual(hosts["registry"], ["cards.example", "registry.example"])
        self.assertEqual([hosts["telegram"], hosts["whatsapp"], hosts["max"]], ["tg.example", "wa.example", "max.example"])
        self.assertEqual(self.page["lookupBotHandle"], "@tesmara_probe_bot")

    def test_the_shell_opens_what_the_page_builds(self):
        hosts = self.page["linkHosts"]
        links = [
            self.page["lookupBotLink"],
            f"https://{hosts['yandexMaps'][0]}/maps/org/kofeynya/1234567890/",
            f"https://{hosts['yandexMaps'][1]}/maps/org/kofeynya/1234567890/",
            f"https://{hosts['twogis']}/moscow/firm/70000001012345678",
            f"https://{hosts['registry'][0]}/profile/7707083893",
            f"https://{hosts['telegram']}/some_person",
            f"https://{hosts['whatsapp']}/79991234567",
            f"https://{hosts['max']}/+79991234567",
        ]
        self.assertEqual(self.page["lookupBotLink"], "tg://resolve?domain=tesmara_probe_bot")
        self.assertEqual(self.verdicts(links), ["open"] * len(links), links)

    def test_the_default_hosts_are_not_in_force(self):
        defaults = [
            "tg://resolve?domain=dyxless_bot",
            "https://2gis.ru/moscow/firm/70000001012345678",
            "https://www.rusprofile.ru/profile/7707083893",
            "https://t.me/some_person",
        ]
        self.assertEqual(self.verdicts(defaults), ["refuse"] * len(defaults))


if __name__ == "__main__":
    unittest.main(verbosity=2)
