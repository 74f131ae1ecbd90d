"""Mistakes a release engineer makes, each refused before the long work with a message that names
the file and what to change, exit code 1 and nothing written; and the checks behind them."""

import os
import struct
import subprocess
import sys
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from test_zvpack import KEY, PICTURES, ZVPACK, Fixture, config_with_files  # noqa: E402
from zvpacklib import PackError, config_keys, config_text, pictures, preflight  # noqa: E402

GOOD = ",".join(Fixture.FILES)


def png(width, height, crc_fault=False, cut=0, declared=None):
    """A small grey picture with alpha; optionally with a wrong checksum, cut short, or with
    another size in its header than in its pixels."""
    def chunk(kind, body):
        crc = zlib.crc32(kind + body) ^ (1 if crc_fault and kind == b"IDAT" else 0)
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)
    rows = b"".join(b"\0" + b"\x80\x80\x80\xff" * width for _ in range(height))
    data = (pictures.PNG_SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", *(declared or (width, height)), 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    return data[:len(data) - cut] if cut else data


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as handle:
        handle.write(data)
    return path


class MistakeTest(unittest.TestCase):
    """The whole tool, from the command line, on a release spoiled in one way each."""

    def run_mistake(self, spoil, files=GOOD, extra=()):
        fixture = Fixture(self.addCleanup)
        arguments = list(spoil(fixture) or ()) + list(extra)
        config = fixture.write_config(config_with_files(files))
        if "--config" in arguments:  # the spoiler brought its own configuration
            config = arguments.pop(arguments.index("--config") + 1)
            arguments.remove("--config")
        return fixture, fixture.run(config, *arguments, env={"ZV_PAYLOAD_KEY": KEY.decode()})

    def assert_refused(self, fixture, result, expected, code=1):
        self.assertEqual(result.returncode, code, result.stdout + result.stderr)
        for text in expected:
            self.assertIn(text, result.stderr)
        self.assertNotIn("Traceback", result.stderr)
        self.assertFalse(os.path.exists(fixture.output))
        self.assertFalse(os.path.exists(os.path.dirname(fixture.output)))
        self.assertEqual(os.listdir(fixture.tmp), [])

    def test_mistakes(self):
        long_name = "n" * 240 + ".txt"
        deep = "f" * 120 + "/" + "g" * 115

        def picture(option, data):
            def spoil(fixture):
                return [option, write(os.path.join(fixture.dir, "picture"), data)]
            return spoil

        def release_file(rel, data=b"x"):
            return lambda fixture: write(os.path.join(fixture.release, *rel.split("/")), data) and None

        def config_bytes(data):
            return lambda fixture: ["--config", write(os.path.join(fixture.dir, "gbk.txt"), data)]

        cases = [
            ("main_exe is no program", release_file("Lirvox.exe", b"echo hello\n"), GOOD, (),
             ['main_exe "Lirvox.exe"', "not a Windows program"]),
            ("welcome picture cut short", picture("--welcome", png(200, 200, cut=20)), GOOD, (),
             ["welcome picture", "picture", "not a PNG picture that decodes"]),
            ("slide with a damaged chunk", picture("--slide2", png(200, 200, crc_fault=True)), GOOD, (),
             ["second slide picture", "wrong checksum"]),
            ("slide that is a JPEG", picture("--slide1", b"\xff\xd8\xff\xe0" + bytes(100)), GOOD, (),
             ["first slide picture", "no PNG signature"]),
            ("icon that is a PNG", picture("--icon", png(32, 32)), GOOD, (),
             ["the icon", "not an icon file that decodes"]),
            ("entry too long for the default directory", release_file("sub dir/" + long_name),
             GOOD + ",sub dir\\" + long_name, (),
             [f'"sub dir\\{long_name}" is 252 characters', "D:\\沃澜网络\\Lirvox", "fewer than 260"]),
            ("folder too deep for the default directory", release_file(deep + "/x"),
             GOOD + "," + deep.replace("/", "\\") + "\\x", (),
             ["is 236 characters", "fewer than 248"]),
            ("entry too long for a configured directory", lambda f: None, GOOD,
             ["--set", "基本信息.install_root=D:\\" + "r" * 230],
             ['"ZV VST/x.vst3/Contents/b.bin" is 28 characters', "fewer than 260"]),
            ("name with a comma", release_file("sub dir/a,b.txt"), GOOD, (),
             ["sub dir/a,b.txt", "holds a comma"]),
            ("configuration in GBK", config_bytes(config_with_files(GOOD).encode("gbk")), GOOD, (),
             ["gbk.txt", "GBK? save it as UTF-8"]),
            ("configuration in UTF-16 without BOM",
             config_bytes(config_with_files(GOOD).encode("utf-16-le")), GOOD, (),
             ["gbk.txt", "UTF-16 without a byte-order mark?"]),
            ("IV file of the wrong length", lambda f: ["--iv-file", write(os.path.join(f.dir, "iv"), b"12")],
             GOOD, (), ["IV file", "32 hexadecimal digits"]),
            ("API host with a path", lambda f: None, GOOD, ["--api-host", "https://api.example/x"],
             ["API host"]),
        ]
        for label, spoil, files, extra, expected in cases:
            with self.subTest(label):
                fixture, result = self.run_mistake(spoil, files, extra)
                self.assert_refused(fixture, result, expected)

    def test_output_that_cannot_be_written(self):
        fixture = Fixture(self.addCleanup)
        blocker = write(os.path.join(fixture.dir, "blocker"), b"a file, not a folder")
        config = fixture.write_config(config_with_files(GOOD))
        for label, output, expected in [("under a file", os.path.join(blocker, "out", "Setup.exe"),
                                         "cannot write the installer"),
                                        ("a folder", fixture.dir, "it is a folder")]:
            with self.subTest(label):
                result = fixture.run(config, "--output", output)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(expected, result.stderr)
                self.assertNotIn("Traceback", result.stderr)
                self.assertEqual(os.listdir(fixture.tmp), [])

    def test_unreadable_release_file(self):
        fixture = Fixture(self.addCleanup)
        locked = os.path.join(fixture.release, "sub dir", "a.txt")
        os.chmod(locked, 0)
        self.addCleanup(os.chmod, locked, 0o644)
        prefix = ["setpriv", "--bounding-set=-dac_override,-dac_read_search"] if os.geteuid() == 0 else []
        config = fixture.write_config(config_with_files(GOOD))
        self.assert_refused(fixture, fixture.run(config, prefix=prefix),
                            ["cannot read the release file sub dir/a.txt", "Permission denied"])

    def test_wrong_arguments_exit_with_2(self):
        for label, extra in [("--set without a section", ["--set", "version=5.52"]),
                             ("--set with an empty value", ["--set", "基本信息.version="]),
                             ("two IV sources", ["--derived-iv", "--iv-file", "x"])]:
            with self.subTest(label):
                fixture, result = self.run_mistake(lambda f: None, extra=extra)
                self.assert_refused(fixture, result, ["zvpack: error:"], code=2)


class CommandLineTest(unittest.TestCase):
    def test_version(self):
        result = subprocess.run(["/usr/bin/python3", ZVPACK, "--version"], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0)
        self.assertRegex(result.stdout, r"^zvpack \d+\.\d+\.\d+\n$")

    def test_files_list_of_a_release_folder(self):
        fixture = Fixture(self.addCleanup)
        result = subprocess.run(["/usr/bin/python3", ZVPACK, "--write-files-list", fixture.release],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "files=" + ",".join(
            sorted(f.replace("/", "\\") for f in Fixture.FILES)) + "\n")
        # The line it prints is one the release check takes.
        from zvpacklib import release
        files, folders = release.scan_release(fixture.release)
        release.check_release_list(result.stdout[len("files="):-1], files, folders, "Lirvox.exe")

        os.symlink("a.txt", os.path.join(fixture.release, "sub dir", "link"))
        result = subprocess.run(["/usr/bin/python3", ZVPACK, "--write-files-list", fixture.release],
                                capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout), (1, ""))
        self.assertIn("symbolic link", result.stderr)


    def test_compare_refuses_what_is_no_installer(self):
        fixture = Fixture(self.addCleanup)
        text = write(os.path.join(fixture.dir, "a.txt"), b"not a program")
        cases = [("text", text, "is not a 64-bit Windows executable"),
                 ("missing", os.path.join(fixture.dir, "none.exe"), "cannot read")]
        sample = os.environ.get("ZV_SAMPLE_INSTALLER")
        if sample and os.path.exists(sample):
            with open(sample, "rb") as handle:
                cut = write(os.path.join(fixture.dir, "cut.exe"), handle.read()[:4096])
            cases.append(("cut short", cut, "parts can be read"))
        for label, path, expected in cases:
            with self.subTest(label):
                result = subprocess.run(["/usr/bin/python3", ZVPACK, "--compare", path, text],
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, 1)
                self.assertIn(expected, result.stderr)
                self.assertNotIn("Traceback", result.stderr)


class PictureTest(unittest.TestCase):
    def test_decoding(self):
        self.assertEqual(pictures.png_size(png(200, 200)), (200, 200))
        with open(os.path.join(PICTURES, "welcome.png"), "rb") as handle:
            self.assertEqual(pictures.png_size(handle.read()), (200, 200))
        with open(os.path.join(PICTURES, "icon.ico"), "rb") as handle:
            pictures.check_icon(handle.read())
        faults = [(png(3, 3, cut=12), "no IEND chunk"), (png(3, 3, cut=1), "cut off"),
                  (png(3, 3, crc_fault=True), "wrong checksum"),
                  (png(3, 3, declared=(4, 3)), "does not fill the picture")]
        for data, reason in faults:
            with self.subTest(reason), self.assertRaisesRegex(ValueError, reason):
                pictures.png_size(data)

    def test_other_sizes_only_warn(self):
        warnings = []
        with_size = write(os.path.join(Fixture(self.addCleanup).dir, "p.png"), png(400, 300))
        pictures.check_picture(with_size, "welcome picture", warnings.append)
        self.assertEqual(len(warnings), 1)
        self.assertIn("400 x 300 pixels", warnings[0])


class ConfigurationTest(unittest.TestCase):
    def test_unread_keys_warn_once_each(self):
        text = config_text.resource_text(
            "[基本信息]\nname=X\nguid={1}\n[云端]\napi_host=api.example\napp_id=\n[发布]\nfiles=a\n"
            "exclude_files=*.pdb\n")
        self.assertEqual(config_keys.unread_key_warnings(text), [
            "[基本信息] guid is not read by the installer; the product GUID is built into the installer",
            "[云端] api_host is not read by the installer; use --api-host",
            "[发布] exclude_files is not read by the installer; the release folder is packaged "
            "whole; leave those files out of it"])

    def test_values_from_the_command_line(self):
        text = config_text.resource_text("[基本信息]\nname=X\nversion=\nversion=1.0\n[发布]\nfiles=a\n")
        cases = [
            ("基本信息.version=5.52", "基本信息", "version", "5.52"),  # the occurrence that counts
            ("基本信息.publisher=沃澜", "基本信息", "publisher", "沃澜"),  # added to its section
            ("界面.shadow=0", "界面", "shadow", "0"),                # section added
            ("发布.files= a,b ", "发布", "files", "a,b"),
        ]
        for setting, section, key, value in cases:
            with self.subTest(setting):
                changed = config_keys.apply_settings(text, [setting])
                self.assertEqual(config_text.config_lookup(changed, section, key, ""), value)
                self.assertEqual(config_text.config_lookup(changed, "基本信息", "name", ""), "X")
                self.assertTrue(changed.endswith("\r\n"))
        for bad in ["version=1", "基本信息.=1", "基本信息.version", "基本信息.version=", "[a].b=1"]:
            with self.subTest(bad), self.assertRaises(PackError):
                config_keys.parse_setting(bad)


class PathLimitTest(unittest.TestCase):
    def test_limits_under_the_default_directory(self):
        config = config_text.resource_text("[基本信息]\nname=X\n")
        self.assertEqual(preflight.default_install_dir(config), "D:\\沃澜网络\\Lirvox")
        base = len("D:\\沃澜网络\\Lirvox") + 1
        preflight.check_path_lengths(["a" * (259 - base)], config)
        with self.assertRaisesRegex(PackError, "fewer than 260"):
            preflight.check_path_lengths(["a" * (260 - base)], config)
        preflight.check_path_lengths(["d" * (247 - base) + "\\x"], config)
        with self.assertRaisesRegex(PackError, "fewer than 248"):
            preflight.check_path_lengths(["d" * (248 - base) + "/x"], config)
        # Characters beyond the basic plane count twice, as in the installer.
        with self.assertRaisesRegex(PackError, "fewer than 260"):
            preflight.check_path_lengths(["🎤" * ((260 - base + 1) // 2)], config)


if __name__ == "__main__":
    unittest.main()
