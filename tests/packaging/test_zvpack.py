"""Host-side tests of the packaging tool: what it refuses, how it reads its inputs, and what the
installers it builds carry."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
ZVPACK = os.path.join(REPO, "packaging", "zvpack")
PICTURES = os.path.join(REPO, "examples", "sample", "pictures")
sys.path.insert(0, os.path.join(REPO, "packaging"))
sys.path.insert(0, HERE)

from cryptography.hazmat.primitives import padding  # noqa: E402
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes  # noqa: E402

from pe_resources import read_resources, read_version_info  # noqa: E402
from zvpacklib import PackError, build, config_text, key as payload_key, payload, release  # noqa: E402

KEY = b"Fx7#kQ2v!Lm9@wR4_zT6&pN1*bH8%sJ3"
RCDATA, GROUP_ICON, VERSION = 10, 14, 16


def config_with_files(files_value, extra=""):
    return f"[基本信息]\nname=Lirvox\n{extra}[发布]\nfiles={files_value}\nmain_exe=Lirvox.exe\n"


class Fixture:
    """A small release folder (with one real executable when the build gives one) and a
    configuration listing it, in a fresh temporary folder."""

    FILES = ["Lirvox.exe", "sub dir/a.txt", "ZV VST/x.vst3/Contents/b.bin", "empty.dat"]

    def __init__(self, add_cleanup):
        self.dir = tempfile.mkdtemp(prefix="zvpack-test-")
        add_cleanup(subprocess.run, ["rm", "-rf", self.dir])
        self.release = os.path.join(self.dir, "release")
        exe = os.environ.get("ZV_LIRVOX_EXE")
        for rel in self.FILES:
            path = os.path.join(self.release, *rel.split("/"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as handle:
                if rel == "Lirvox.exe":
                    if exe:
                        with open(exe, "rb") as source:
                            handle.write(source.read())
                    else:
                        handle.write(fake_pe_image(4096, 0))
                elif rel != "empty.dat":
                    handle.write(f"content of {rel}\n".encode())
        self.output = os.path.join(self.dir, "out", "Setup.exe")
        self.tmp = os.path.join(self.dir, "tmp")
        os.makedirs(self.tmp)

    def write_config(self, text, encoding="utf-8", name="config.txt"):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as handle:
            handle.write(text.encode(encoding))
        return path

    def run(self, config, *extra, env=None, prefix=()):
        environment = {k: v for k, v in os.environ.items() if k not in ("ZV_PAYLOAD_KEY", "ZV_SIGN_PASSWORD")}
        environment["TMPDIR"] = self.tmp
        environment.update(env or {})
        command = [*prefix, "/usr/bin/python3", ZVPACK, "--release", self.release, "--config", config,
                   "--welcome", os.path.join(PICTURES, "welcome.png"),
                   "--slide1", os.path.join(PICTURES, "slide1.png"),
                   "--slide2", os.path.join(PICTURES, "slide2.png"),
                   "--icon", os.path.join(PICTURES, "icon.ico"), "--output", self.output, *extra]
        if os.environ.get("ZV_TOOLCHAIN"):
            command += ["--toolchain", os.environ["ZV_TOOLCHAIN"]]
        return subprocess.run(command, env=environment, capture_output=True, text=True)


def fake_pe_image(size, seed):
    """Bytes that is_pe_image takes for an executable image, with call-like opcodes after."""
    import random
    body = bytearray(random.Random(seed).randbytes(size))
    body[0:2] = b"MZ"
    body[0x3C:0x40] = (0x80).to_bytes(4, "little")
    body[0x80:0x84] = b"PE\0\0"
    for at in range(0x200, size - 5, 37):
        body[at] = 0xE8
    return bytes(body)


class SolidFolderTest(unittest.TestCase):
    """The archive's folders stay below the bound (images below half of it), and images never
    share one with data."""

    def test_folders_are_bounded_and_images_apart(self):
        import random
        work = tempfile.mkdtemp(prefix="zvpack-solid-")
        self.addCleanup(subprocess.run, ["rm", "-rf", work])
        root = os.path.join(work, "release")
        words = [f"word{i}" for i in range(300)]
        files = {}
        for n in range(8):  # about 400 KiB of text each
            r = random.Random(n)
            files[f"text/t{n}.txt"] = " ".join(r.choice(words) for _ in range(60000)).encode()[:400 * 1024]
        files["media/big.bin"] = random.Random(99).randbytes(1536 * 1024)  # alone above the bound
        files["a.exe"] = fake_pe_image(700 * 1024, 1)
        files["plug/b.dll"] = fake_pe_image(600 * 1024, 2)
        # Together below the bound, but not below half of it: each in a folder of its own.
        files["plug/c.dll"] = fake_pe_image(300 * 1024, 3)
        files["plug/d.dll"] = fake_pe_image(300 * 1024, 4)
        files["plug/e.dll"] = fake_pe_image(100 * 1024, 5)
        files["empty.dat"] = b""
        for rel, data in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "wb") as handle:
                handle.write(data)
        archive = os.path.join(work, "payload.7z")
        payload.make_archive("7zz", root, sorted(files), archive, work, block_mib=1)

        entries = payload.list_archive_entries("7zz", archive)
        folders = {}
        for entry in entries:
            if entry["block"] is not None:
                folders.setdefault(entry["block"], []).append(entry)
        self.assertGreater(len(folders), 4, "the text files alone need three folders")
        for members in folders.values():
            names = [e["path"] for e in members]
            images = {"BCJ2" in e["methods"] for e in members}
            if len(members) > 1:
                bound = 512 << 10 if images == {True} else 1 << 20
                self.assertLessEqual(sum(e["size"] for e in members), bound, names)
            self.assertEqual(len(images), 1, names)
            self.assertEqual(images == {True}, all(n.endswith((".exe", ".dll")) for n in names), names)
        together = {e["path"]: e["block"] for e in entries}
        self.assertNotEqual(together["plug/c.dll"], together["plug/d.dll"])
        self.assertEqual(together["plug/d.dll"], together["plug/e.dll"], "small images still share")
        subprocess.run(["7zz", "t", archive], capture_output=True, check=True)

    def test_archive_does_not_depend_on_the_packaging_machines_threads(self):
        import random
        work = tempfile.mkdtemp(prefix="zvpack-threads-")
        self.addCleanup(subprocess.run, ["rm", "-rf", work])
        r = random.Random(5)
        words = [bytes(r.choice(b"abcdefghij") for _ in range(r.randint(2, 9))) for _ in range(3000)]
        with open(os.path.join(work, "text.bin"), "wb") as handle:  # past four 1 MiB dictionaries
            handle.write(b" ".join(r.choice(words) for _ in range(1000000))[:5 << 20])
        made = []
        for threads in ("-mmt=1", "-mmt=4"):
            archive = os.path.join(work, f"a{threads}.7z")
            subprocess.run(["7zz", "a", *payload.archive_switches(1), "-mf=off", threads, archive,
                            "text.bin"], cwd=work, capture_output=True, check=True)
            with open(archive, "rb") as handle:
                made.append(handle.read())
        self.assertEqual(made[0], made[1])


class ConfigLookupTest(unittest.TestCase):
    TEXT = ("\ufeff[基本信息]\r\nname=Lirvox\r\nicon_setup=\r\ndup=\r\ndup=second\r\nspaced = no\r\n"
            "padded=\t  some value \t\r\neq=a=b=c\r\n[界面]\r\nonly_later=here\r\n[发布]\r\n"
            "last=end of text")

    def test_edge_cases(self):
        cases = [
            ("基本信息", "name", "Lirvox"),
            ("基本信息", "icon_setup", "default"),   # empty value counts as absent
            ("基本信息", "dup", "second"),           # an empty first occurrence falls through
            ("基本信息", "only_later", "default"),   # a later section is never taken
            ("界面", "only_later", "here"),
            ("基本信息", "spaced", "default"),       # blank before "=" is not a key
            ("基本信息", "padded", "some value"),
            ("基本信息", "eq", "a=b=c"),
            ("发布", "last", "end of text"),         # last line without a line end
            ("缺少", "name", "default"),
            ("基本信息", "Name", "default"),         # keys match case
        ]
        for section, key, expected in cases:
            with self.subTest(section=section, key=key):
                self.assertEqual(config_text.config_lookup(self.TEXT, section, key, "default"), expected)

    def test_first_line_never_holds_a_key(self):
        self.assertEqual(config_text.config_lookup("files=a[发布]\nx=1", "发布", "files", "d"), "d")

    def test_characters_beyond_the_basic_plane_survive(self):
        text = "[文案]\nslogan=声音🎤变化\n"
        self.assertEqual(config_text.config_lookup(text, "文案", "slogan", ""), "声音🎤变化")


class ConfigTextTest(unittest.TestCase):
    TEXT = "[发布]\nfiles=Lirvox.exe\n"

    def test_accepted_encodings(self):
        for label, data in [("UTF-8", self.TEXT.encode("utf-8")),
                            ("UTF-8 with BOM", b"\xef\xbb\xbf" + self.TEXT.encode("utf-8")),
                            ("UTF-16 LE", b"\xff\xfe" + self.TEXT.encode("utf-16-le")),
                            ("UTF-16 BE", b"\xfe\xff" + self.TEXT.encode("utf-16-be"))]:
            with self.subTest(label):
                self.assertEqual(config_text.decode_config(data), self.TEXT)

    def test_refused_encodings(self):
        for label, data in [("GBK", "[发布]".encode("gbk")),
                            ("UTF-16 without BOM", self.TEXT.encode("utf-16-le")),
                            ("odd UTF-16", b"\xff\xfe[\x00a")]:
            with self.subTest(label), self.assertRaises(PackError):
                config_text.decode_config(data)

    def test_resource_text_has_bom_crlf_and_final_line_end(self):
        for source in ["a=1\nb=2", "a=1\r\nb=2\r\n", "a=1\rb=2\n", "a=1\r\n\nb=2"]:
            with self.subTest(repr(source)):
                text = config_text.resource_text(source)
                self.assertTrue(text.startswith("\ufeff"))
                self.assertTrue(text.endswith("\r\n"))
                self.assertNotIn("\n", text.replace("\r\n", ""))
                self.assertNotIn("\r", text.replace("\r\n", ""))
        self.assertEqual(config_text.resource_bytes("a=1"), "\ufeffa=1\r\n".encode("utf-16-le"))


class SafePathTest(unittest.TestCase):
    def test_rule(self):
        cases = [("Lirvox.exe", True), ("ZV VST\\a\\b.vst3", True), ("a/b", True), ("..a", True),
                 ("a..", True), ("", False), ("C:\\x", False), ("a:b", False), ("\\x", False),
                 ("/abs", False), ("a\\\\b", False), ("a//b", False), ("a\\", False), ("a/", False),
                 ("..\\x", False), ("a\\..\\b", False), (".", False), ("a/./b", False)]
        for path, safe in cases:
            with self.subTest(path=path):
                self.assertEqual(release.is_safe_relative_path(path), safe)


def device_name_cases():
    """The table of names that the installer's own tests run against its C++ rule."""
    with open(os.path.join(REPO, "tests", "payload", "device_name_cases.txt"), encoding="utf-8") as handle:
        lines = [line.rstrip("\n") for line in handle if not line.startswith("#") and line.strip()]
    return [(name, verdict == "safe") for name, verdict in (line.split("\t") for line in lines)]


class DeviceNameTest(unittest.TestCase):
    def test_same_table_as_the_installer(self):
        cases = device_name_cases()
        self.assertTrue(any(safe for _, safe in cases) and not all(safe for _, safe in cases))
        for path, safe in cases:
            with self.subTest(path=path):
                self.assertEqual(release.is_safe_relative_path(path), safe)
                last = path.replace("\\", "/").rsplit("/", 1)[-1]
                if not safe and release.is_safe_relative_path(path.replace(last, "x")):
                    # The device is the last part: a release file of that name is refused too.
                    self.assertIsNotNone(release._windows_name_problem(last))


class ScanTest(unittest.TestCase):
    """What the folder walk accepts, looked at directly."""

    def make(self, *names):
        root = tempfile.mkdtemp(prefix="zvpack-scan-")
        self.addCleanup(subprocess.run, ["rm", "-rf", root])
        for rel in names:
            path = os.path.join(root, *rel.split("/"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "w").close()
        return root

    def test_names_windows_keeps_apart_are_accepted(self):
        names = ["straße.txt", "strasse.txt", "ǅ/x.txt", "sub/uninstall.exe", "uninstall.exe.txt",
                 "𐐨.txt", "𐐀.txt"]
        files, _ = release.scan_release(self.make(*names))
        self.assertEqual(files, sorted(names))

    def test_names_windows_takes_for_one_are_refused(self):
        for pair in (["Straße.txt", "STRAßE.txt"], ["sub/Ä.txt", "sub/ä.txt"], ["Dir/a", "dir/b"]):
            with self.subTest(pair=pair), self.assertRaisesRegex(PackError, "differ only in case"):
                release.scan_release(self.make(*pair))

    def test_the_installers_own_uninstaller_is_refused_at_the_top(self):
        for name in ("uninstall.exe", "Uninstall.EXE", "UNINSTALL.exe/inside.txt"):
            with self.subTest(name=name), self.assertRaisesRegex(PackError, "its own uninstaller"):
                release.scan_release(self.make("Lirvox.exe", name))


class HelpTest(unittest.TestCase):
    def test_readme_shows_the_real_help(self):
        environment = dict(os.environ, COLUMNS="80")
        real = subprocess.run(["/usr/bin/python3", ZVPACK, "--help"], env=environment,
                              capture_output=True, text=True, check=True).stdout
        with open(os.path.join(REPO, "README.md"), encoding="utf-8") as handle:
            readme = handle.read()
        start = readme.index("```\n", readme.index("packaging/zvpack --help")) + 4
        self.assertEqual(readme[start:readme.index("```", start)], real)


class RefusalTest(unittest.TestCase):
    """Each bad release makes the tool exit non-zero, name the fault and write nothing."""

    def assert_refused(self, fixture, result, *expected):
        self.assertNotEqual(result.returncode, 0, result.stdout + result.stderr)
        for text in expected:
            self.assertIn(text, result.stderr)
        self.assertFalse(os.path.exists(fixture.output))
        self.assertFalse(os.path.exists(os.path.dirname(fixture.output)))
        self.assertEqual(os.listdir(fixture.tmp), [])
        self.assertNotIn(KEY.decode(), result.stdout + result.stderr)

    def test_bad_lists(self):
        good = "Lirvox.exe,sub dir\\a.txt,ZV VST\\x.vst3\\Contents\\b.bin,empty.dat"
        cases = [
            ("parent component", good + ",..\\x", ['"..\\x"', "not a safe relative path"]),
            ("drive", "C:\\x," + good, ['"C:\\x"', "not a safe relative path"]),
            ("absolute", good + ",/abs", ['"/abs"', "not a safe relative path"]),
            ("doubled separator", "sub dir\\\\a.txt," + good, ['"sub dir\\\\a.txt"', "not a safe"]),
            ("trailing separator", good + ",sub dir\\", ['"sub dir\\"', "not a safe"]),
            ("device name", good + ",sub dir\\NUL.txt", ['"sub dir\\NUL.txt"', "no device name"]),
            ("missing file", good + ",nothere.txt", ['"nothere.txt"', "missing"]),
            ("wrong case", good.replace("a.txt", "A.txt"), ['"sub dir\\A.txt"', 'has "sub dir/a.txt"']),
            ("folder", good + ",sub dir", ['"sub dir"', "folder"]),
            ("empty entry", "Lirvox.exe,,empty.dat", ["empty entry at position 2"]),
            ("trailing comma", good + ",", ["empty entry at position 5"]),
            ("blank entry", good + ", \t", ["empty entry at position 5"]),
            ("count mismatch", "Lirvox.exe,sub dir/a.txt,empty.dat",
             ["3 entries", "4 files", "not listed: ZV VST/x.vst3/Contents/b.bin"]),
            ("listed twice", good + ",empty.dat", ['"empty.dat" is listed twice']),
        ]
        for label, files_value, expected in cases:
            with self.subTest(label):
                fixture = Fixture(self.addCleanup)
                config = fixture.write_config(config_with_files(files_value))
                self.assert_refused(fixture, fixture.run(config, env={"ZV_PAYLOAD_KEY": KEY.decode()}),
                                    *expected)

    def test_missing_list_and_missing_main_exe(self):
        fixture = Fixture(self.addCleanup)
        config = fixture.write_config("[基本信息]\nname=Lirvox\n")
        self.assert_refused(fixture, fixture.run(config), "empty entry at position 1")
        files = ",".join(f for f in Fixture.FILES if f != "Lirvox.exe")
        os.remove(os.path.join(fixture.release, "Lirvox.exe"))
        config = fixture.write_config(config_with_files(files))
        self.assert_refused(fixture, fixture.run(config), 'main_exe "Lirvox.exe"')

    def test_release_folder_faults(self):
        good = ",".join(Fixture.FILES)
        cases = [
            ("symbolic link", lambda r: os.symlink("a.txt", os.path.join(r, "sub dir", "link.txt")),
             ["symbolic link: sub dir/link.txt"]),
            ("linked folder", lambda r: os.symlink("sub dir", os.path.join(r, "linked")),
             ["symbolic link: linked"]),
            ("names differing in case", lambda r: open(os.path.join(r, "sub dir", "A.txt"), "w").close(),
             ["differ only in case", "sub dir/A.txt"]),
            ("name Windows refuses", lambda r: open(os.path.join(r, "what?.txt"), "w").close(),
             ["what?.txt"]),
            ("device name", lambda r: open(os.path.join(r, "aux.txt"), "w").close(), ["aux.txt"]),
            ("uninstaller at the top", lambda r: open(os.path.join(r, "Uninstall.exe"), "w").close(),
             ["Uninstall.exe", "its own uninstaller"]),
        ]
        for device in ("COM0.txt", "lpt0", "COM¹.ini", "LPT³", "CONIN$", "conout$.log"):
            cases.append((f"device name {device}",
                          lambda r, d=device: open(os.path.join(r, "sub dir", d), "w").close(),
                          ["reserved device name", f"sub dir/{device}"]))
        for label, spoil, expected in cases:
            with self.subTest(label):
                fixture = Fixture(self.addCleanup)
                spoil(fixture.release)
                config = fixture.write_config(config_with_files(good))
                self.assert_refused(fixture, fixture.run(config), *expected)

    def test_unreadable_subfolder(self):
        fixture = Fixture(self.addCleanup)
        hidden = os.path.join(fixture.release, "sub dir", "locked")
        os.makedirs(hidden)
        open(os.path.join(hidden, "inside.txt"), "w").close()
        os.chmod(hidden, 0)
        self.addCleanup(os.chmod, hidden, 0o755)
        # Root reads every folder; without the two capabilities that let it, it is refused like
        # any other user.
        prefix = ["setpriv", "--bounding-set=-dac_override,-dac_read_search"] if os.geteuid() == 0 else []
        config = fixture.write_config(config_with_files(",".join(Fixture.FILES)))
        self.assert_refused(fixture, fixture.run(config, prefix=prefix),
                            "cannot read the release folder's subfolder sub dir/locked")

    def test_bad_keys(self):
        cases = [("31 characters", KEY[:31]), ("33 characters", KEY + b"x"),
                 ("control character", KEY[:31] + b"\t"), ("not ASCII", KEY[:30] + "键".encode()[:2]),
                 ("two line ends", KEY + b"\n\n"), ("empty", b"")]
        for label, data in cases:
            with self.subTest(label):
                fixture = Fixture(self.addCleanup)
                key_file = os.path.join(fixture.dir, "key")
                with open(key_file, "wb") as handle:
                    handle.write(data)
                config = fixture.write_config(config_with_files(",".join(Fixture.FILES)))
                result = fixture.run(config, "--key-file", key_file)
                self.assert_refused(fixture, result, "payload key")
                if len(data) > 8:
                    self.assertNotIn(data[:8].decode("ascii", "ignore"), result.stdout + result.stderr)

        fixture = Fixture(self.addCleanup)
        config = fixture.write_config(config_with_files(",".join(Fixture.FILES)))
        self.assert_refused(fixture, fixture.run(config, env={"ZV_PAYLOAD_KEY": "short"}), "ZV_PAYLOAD_KEY")
        self.assert_refused(fixture, fixture.run(config, "--key-file", os.path.join(fixture.dir, "none")),
                            "cannot read the key file")

    def test_api_hosts(self):
        for host in ["ftp://api.example", "api.example/path", "https://api.example/", "https://",
                     "a b", 'a"b', "a\\b", "host:", "host:0", "host:70000", "host:8x", "-host",
                     "https://host:0"]:
            with self.subTest(host=host):
                with self.assertRaises(PackError):
                    build.check_api_host(host)
        for host, built in [("", ""), ("localhost", "localhost"), ("127.0.0.1:8080", "127.0.0.1:8080"),
                            ("https://api.lirvox.example", "https://api.lirvox.example"),
                            ("HTTPS://api.example:8443", "https://api.example:8443"),
                            ("http://api.example", "http://api.example")]:
            self.assertEqual(build.check_api_host(host), built)

    def test_unpacked_size_is_a_build_setting(self):
        # Beyond 32 bits: a release of several GB.
        source = build.settings_source(KEY, 3, 5_000_000_000, "")
        self.assertIn("extern const unsigned long long ReleaseUnpackedBytes = 5000000000ull;", source)


class KeyTest(unittest.TestCase):
    def test_sources(self):
        with tempfile.TemporaryDirectory() as folder:
            for ending in [b"", b"\n", b"\r\n"]:
                path = os.path.join(folder, "key")
                with open(path, "wb") as handle:
                    handle.write(KEY + ending)
                self.assertEqual(payload_key.load_key(path, {"ZV_PAYLOAD_KEY": "x" * 32})[0], KEY)
        self.assertEqual(payload_key.load_key(None, {"ZV_PAYLOAD_KEY": KEY.decode()})[0], KEY)

    def test_random_keys_are_fresh_and_printable(self):
        first, second = payload_key.load_key(None, {})[0], payload_key.load_key(None, {})[0]
        self.assertNotEqual(first, second)
        for key in (first, second):
            self.assertEqual(payload_key.check_key(key, "test"), key)


def decrypt(payload, key):
    decryptor = Cipher(algorithms.AES(key), modes.CBC(payload[:16])).decryptor()
    padded = decryptor.update(payload[16:]) + decryptor.finalize()
    unpadder = padding.PKCS7(128).unpadder()
    return unpadder.update(padded) + unpadder.finalize()


@unittest.skipUnless(os.environ.get("ZV_TOOLCHAIN"), "needs the built project (ZV_TOOLCHAIN)")
class BuildTest(unittest.TestCase):
    """One small installer built with a known key from a UTF-16 BE configuration."""

    @classmethod
    def setUpClass(cls):
        cls.fixture = Fixture(cls.addClassCleanup)
        files = "Lirvox.exe, sub dir\\a.txt ,ZV VST/x.vst3/Contents/b.bin,\tempty.dat"
        cls.config_source = config_with_files(files, "version=5.51\n")
        config = cls.fixture.write_config(cls.config_source, "utf-16-be")
        with open(config, "r+b") as handle:
            data = handle.read()
            handle.seek(0)
            handle.write(b"\xfe\xff" + data)
        cls.key_file = os.path.join(cls.fixture.dir, "key.txt")
        with open(cls.key_file, "wb") as handle:
            handle.write(KEY + b"\n")
        cls.result = cls.fixture.run(config, "--key-file", cls.key_file, "--api-host", "127.0.0.1:8080")
        cls.resources = {}
        if cls.result.returncode == 0:
            with open(cls.fixture.output, "rb") as handle:
                cls.installer = handle.read()
            cls.resources = read_resources(cls.installer)

    def test_tool_succeeds_and_reports_each_step(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        steps = [line for line in self.result.stdout.splitlines() if line.startswith("zvpack: ")]
        for line, word in zip(steps, ["checking", "archiving", "encrypting", "uninstaller",
                                      "installer", "payload", "writing"], strict=True):
            self.assertIn(word, line)
        self.assertIn(self.fixture.output, steps[-1])

    def test_key_stays_out_of_output_and_temporary_files(self):
        output = self.result.stdout + self.result.stderr
        self.assertNotIn(KEY.decode(), output)
        self.assertNotIn(KEY[:12].decode(), output)
        self.assertEqual(os.listdir(self.fixture.tmp), [])

    def test_installer_is_linked_with_the_key(self):
        self.assertIn(KEY, self.installer)

    def test_installer_is_linked_with_the_unpacked_size(self):
        total = sum(os.path.getsize(os.path.join(self.fixture.release, *rel.split("/")))
                    for rel in Fixture.FILES)
        self.assertIn(struct.pack("<Q", total), self.installer)

    def test_configuration_resource(self):
        self.assertEqual(self.resources[(RCDATA, 101)],
                         config_text.resource_bytes(self.config_source))

    def test_payload_decrypts_to_the_release_archive(self):
        archive = decrypt(self.resources[(RCDATA, 200)], KEY)
        self.assertTrue(archive.startswith(b"7z\xbc\xaf\x27\x1c"))
        path = os.path.join(self.fixture.dir, "payload.7z")
        with open(path, "wb") as handle:
            handle.write(archive)
        listing = subprocess.run(["7zz", "l", "-slt", path], capture_output=True, text=True,
                                 check=True).stdout
        entries = {}
        for block in listing.split("\n----------\n", 1)[1].split("\n\n"):
            fields = dict(line.split(" = ", 1) for line in block.splitlines() if " = " in line)
            if "Path" in fields:
                entries[fields["Path"]] = fields
        self.assertEqual(sorted(entries), sorted(Fixture.FILES))
        self.assertEqual(entries["empty.dat"]["Size"], "0")
        if os.environ.get("ZV_LIRVOX_EXE"):
            self.assertIn("BCJ2", entries["Lirvox.exe"]["Method"])
            self.assertNotIn("BCJ", entries["sub dir/a.txt"]["Method"])
        subprocess.run(["7zz", "t", path], capture_output=True, check=True)

    def test_each_build_uses_a_fresh_iv(self):
        fixture = Fixture(self.addCleanup)
        config = fixture.write_config(self.config_source)
        result = fixture.run(config, "--key-file", self.key_file)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(fixture.output, "rb") as handle:
            other = read_resources(handle.read())[(RCDATA, 200)]
        self.assertNotEqual(other[:16], self.resources[(RCDATA, 200)][:16])
        self.assertEqual(decrypt(other, KEY)[:6], b"7z\xbc\xaf\x27\x1c")

    def test_uninstaller_is_the_installer_without_payload(self):
        uninstaller = read_resources(self.resources[(RCDATA, 6)])
        # The version resources differ on purpose: each describes its own file.
        left_out = ((RCDATA, 6), (RCDATA, 200), (VERSION, 1))
        expected = {k: v for k, v in self.resources.items() if k not in left_out}
        self.assertEqual({k: v for k, v in uninstaller.items() if k != (VERSION, 1)}, expected)
        self.assertIn(KEY, self.resources[(RCDATA, 6)])

    def test_both_executables_describe_themselves(self):
        # No publisher in the configuration: the registration's fall-back.
        expected = {
            "installer": ({"FileDescription": "Lirvox 安装程序", "InternalName": "Setup",
                           "OriginalFilename": "Setup.exe"}, self.resources),
            "uninstaller": ({"FileDescription": "Lirvox 卸载程序", "InternalName": "uninstall",
                             "OriginalFilename": "uninstall.exe"},
                            read_resources(self.resources[(RCDATA, 6)])),
        }
        for role, (own, resources) in expected.items():
            with self.subTest(role):
                file_version, product_version, tables, translations, kind = \
                    read_version_info(resources[(VERSION, 1)])
                self.assertEqual((file_version, product_version), ((5, 51, 0, 0), (5, 51, 0, 0)))
                self.assertEqual(translations, [(0x0804, 1200)])
                self.assertEqual(kind, (0x40004, 1))  # VOS_NT_WINDOWS32, VFT_APP
                self.assertEqual(tables, {"080404b0": {
                    "CompanyName": "沃澜科技公司", "FileVersion": "5.51", "ProductName": "Lirvox",
                    "ProductVersion": "5.51", **own}})

    def test_release_link_leaves_no_symbols(self):
        for label, image in (("installer", self.installer), ("uninstaller", self.resources[(RCDATA, 6)])):
            with self.subTest(label):
                pe = int.from_bytes(image[0x3C:0x40], "little")
                symbols, count = int.from_bytes(image[pe + 12:pe + 16], "little"), \
                    int.from_bytes(image[pe + 16:pe + 20], "little")
                self.assertEqual((symbols, count), (0, 0))
                self.assertNotIn(b".debug_", image)

    def test_payload_section_starts_at_a_page_boundary(self):
        # Otherwise Wine copies the whole payload into private memory as the installer starts.
        image = self.installer
        pe = int.from_bytes(image[0x3C:0x40], "little")
        count = int.from_bytes(image[pe + 6:pe + 8], "little")
        headers = pe + 24 + int.from_bytes(image[pe + 20:pe + 22], "little")
        table = [(image[h:h + 8].rstrip(b"\0"), int.from_bytes(image[h + 20:h + 24], "little"),
                  int.from_bytes(image[h + 16:h + 20], "little"))
                 for h in range(headers, headers + 40 * count, 40)]
        sections = {name: pointer for name, pointer, _ in table}
        self.assertEqual(sections[b".rsrc"] % 0x1000, 0, sections)
        self.assertEqual(sections.get(b".reloc", 0) % 0x200, 0, sections)
        # No gap between sections: a signature's digest would hash it or not, by the signer.
        filled = sorted((pointer, raw) for _, pointer, raw in table if raw)
        for (pointer, raw), (after, _) in zip(filled, filled[1:]):
            self.assertEqual(pointer + raw, after, table)

if __name__ == "__main__":
    unittest.main()
