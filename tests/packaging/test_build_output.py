"""What a build tells the user and what it makes: the summary's figures against the files, quiet
and verbose runs, progress pacing, reproducible builds and the streaming payload steps."""

import hashlib
import hmac
import io
import os
import shutil
import struct
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from test_zvpack import KEY, Fixture, config_with_files, decrypt  # noqa: E402
from pe_resources import read_resources  # noqa: E402
from zvpacklib import payload, pe_payload, report as reporting  # noqa: E402

RCDATA = 10
CONFIG = config_with_files(",".join(Fixture.FILES), "version=2.0\n[云端]\napi_host=api.example\n")
IV = "00112233445566778899aabbccddeeff"


def summary_rows(stdout):
    rows = {}
    for line in stdout.splitlines():
        if line.startswith("  "):
            label, _, value = line.strip().partition("  ")
            rows[label] = value.strip()
    return rows


def key_file(fixture):
    path = os.path.join(fixture.dir, "key")
    with open(path, "wb") as handle:
        handle.write(KEY)
    return path


def iv_file(fixture):
    path = os.path.join(fixture.dir, "iv")
    with open(path, "w") as handle:
        handle.write(IV + "\n")
    return path


@unittest.skipUnless(os.environ.get("ZV_TOOLCHAIN"), "needs the built project (ZV_TOOLCHAIN)")
class SummaryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fixture = Fixture(cls.addClassCleanup)
        config = cls.fixture.write_config(CONFIG)
        cls.result = cls.fixture.run(config, "--key-file", key_file(cls.fixture),
                                     "--api-host", "HTTPS://api.lirvox.example:8443")

    def test_figures_match_the_files(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        rows = summary_rows(self.result.stdout)
        release = self.fixture.release
        sizes = [os.path.getsize(os.path.join(release, *f.split("/"))) for f in Fixture.FILES]
        self.assertEqual(rows["input"], f"{len(Fixture.FILES)} files, {sum(sizes)} bytes")
        with open(self.fixture.output, "rb") as handle:
            installer = handle.read()
        resources = read_resources(installer)
        archive = len(decrypt(resources[(RCDATA, 200)], KEY))
        self.assertEqual(rows["archive"], f"{archive} bytes, ratio {archive / sum(sizes):.3f}")
        self.assertEqual(rows["installer"], f"{len(installer)} bytes")
        self.assertEqual(rows["uninstaller"], f"{len(resources[(RCDATA, 6)])} bytes")
        self.assertEqual(rows["SHA-256"], hashlib.sha256(installer).hexdigest())
        self.assertEqual(rows["written"], self.fixture.output)
        for step in ("checking", "archiving", "encrypting", "linking uninstaller",
                     "linking installer", "adding payload", "writing", "total"):
            self.assertRegex(rows["time"], rf"{step} \d+\.\d s")

    def test_api_host_keeps_its_scheme(self):
        with open(self.fixture.output, "rb") as handle:
            installer = handle.read()
        self.assertIn("https://api.lirvox.example:8443\0".encode("utf-16-le"), installer)

    def test_unread_key_is_a_warning_only(self):
        self.assertIn("zvpack: warning: [云端] api_host is not read by the installer; use --api-host",
                      self.result.stderr)
        self.assertNotIn("warning", self.result.stdout)

    def test_quiet_and_verbose(self):
        fixture = Fixture(self.addCleanup)
        config = fixture.write_config(CONFIG)
        quiet = fixture.run(config, "-q")
        self.assertEqual((quiet.returncode, quiet.stdout), (0, ""), quiet.stderr)
        self.assertIn("api_host", quiet.stderr)
        verbose = fixture.run(config, "--verbose")
        self.assertEqual(verbose.returncode, 0, verbose.stderr)
        self.assertRegex(verbose.stdout, r"zvpack:   ZV VST/x\.vst3/Contents/b\.bin: \d+ bytes\n")
        self.assertRegex(verbose.stdout, r"Lirvox\.exe: \d+ bytes, executable image")
        self.assertEqual(summary_rows(verbose.stdout).keys(), summary_rows(self.result.stdout).keys())


@unittest.skipUnless(os.environ.get("ZV_TOOLCHAIN"), "needs the built project (ZV_TOOLCHAIN)")
class ReproducibleTest(unittest.TestCase):
    """Two copies of one release, with other file times and modes, in other places."""

    def builds(self, extra):
        first, second = Fixture(self.addCleanup), Fixture(self.addCleanup)
        shutil.rmtree(second.release)
        shutil.copytree(first.release, second.release)
        for number, (folder, _, names) in enumerate(os.walk(second.release)):
            for name in names:
                os.utime(os.path.join(folder, name), (1e9 + number, 1e9 + number))
        os.chmod(os.path.join(second.release, "sub dir", "a.txt"), 0o600)
        outputs = []
        for fixture in (first, second):
            config = fixture.write_config(CONFIG)
            result = fixture.run(config, "--key-file", key_file(fixture), *extra(fixture))
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(fixture.output, "rb") as handle:
                outputs.append(handle.read())
        return outputs

    def test_same_iv_makes_the_same_bytes(self):
        first, second = self.builds(lambda fixture: ["--iv-file", iv_file(fixture)])
        self.assertEqual(hashlib.sha256(first).hexdigest(), hashlib.sha256(second).hexdigest())
        self.assertEqual(read_resources(first)[(RCDATA, 200)][:16].hex(), IV)

    def test_derived_iv_makes_the_same_bytes(self):
        first, second = self.builds(lambda fixture: ["--derived-iv"])
        self.assertEqual(first, second)
        encrypted = read_resources(first)[(RCDATA, 200)]
        archive = decrypt(encrypted, KEY)
        self.assertEqual(encrypted[:16], hmac.new(KEY, archive, hashlib.sha256).digest()[:16])

    def test_image_checksum_is_right(self):
        first, _ = self.builds(lambda fixture: ["--iv-file", iv_file(fixture)])
        pe = int.from_bytes(first[0x3C:0x40], "little")
        stored = int.from_bytes(first[pe + 24 + 64:pe + 24 + 68], "little")
        zeroed = first[:pe + 88] + bytes(4) + first[pe + 92:]
        self.assertEqual(stored, pe_payload.pe_checksum(io.BytesIO(zeroed), len(zeroed)))
        self.assertNotEqual(stored, 0)

    def test_checksum_against_a_word_by_word_sum(self):
        def word_by_word(data):
            total = 0
            for at in range(0, len(data), 2):
                total += int.from_bytes(data[at:at + 2], "little")
                total = (total & 0xFFFF) + (total >> 16)
            return total + len(data)
        # Sums that fold to 0xFFFF, odd lengths, words across the reading pieces.
        cases = [b"", bytes(9), b"\xff" * 10, b"\x01\x00\xfe\xff", b"\x07",
                 b"\xff\xff" * (pe_payload._CHUNK // 2) + b"\x01", os.urandom(2 * pe_payload._CHUNK + 3)]
        for data in cases:
            with self.subTest(length=len(data), start=data[:4].hex()):
                self.assertEqual(pe_payload.pe_checksum(io.BytesIO(data), len(data)), word_by_word(data))


class StreamingTest(unittest.TestCase):
    """The payload steps hold a bounded piece of the payload, however large it is."""

    class Source:
        """Generated archive bytes, handed out in the sizes asked for."""

        def __init__(self, size):
            self.left, self.largest = size, 0

        def read(self, size=-1):
            self.largest = max(self.largest, size)
            if size < 0 or size > 64 << 20:
                raise AssertionError(f"read of {size} bytes")
            size = min(size, self.left)
            self.left -= size
            return bytes([self.left & 0xFF]) * size

    class Sink:
        def __init__(self):
            self.total, self.largest, self.digest = 0, 0, hashlib.sha256()

        def write(self, data):
            self.total += len(data)
            self.largest = max(self.largest, len(data))
            self.digest.update(data)

    def test_encryption_streams(self):
        size = 300 << 20  # larger than any piece it may hold
        source, sink = self.Source(size), self.Sink()
        seen = []
        payload.encrypt_stream(source, sink, KEY, bytes(16), lambda done, total: seen.append(done), size)
        self.assertEqual(sink.total, 16 + (size // 16 + 1) * 16)
        self.assertLessEqual(source.largest, payload.CHUNK)
        self.assertLessEqual(sink.largest, payload.CHUNK + 32)
        self.assertEqual(seen[-1], size)

    def test_streamed_payload_equals_the_whole_one(self):
        data = os.urandom(5 * payload.CHUNK + 7)
        out = io.BytesIO()
        payload.encrypt_stream(io.BytesIO(data), out, KEY, b"\x01" * 16)
        self.assertEqual(out.getvalue()[:16], b"\x01" * 16)
        self.assertEqual(decrypt(out.getvalue(), KEY), data)


class ResourceWriterTest(unittest.TestCase):
    def test_directory_reads_back(self):
        resources = {(RCDATA, 101, 0): (b"config", 1200), (14, 3, 0x804): (b"group", 0),
                     ("PNG", "WELCOME", 0): (b"\x89PNG", 0), ("PNG", "Alpha", 0): (b"a" * 9, 0),
                     (RCDATA, "named", 0x409): (b"x", 0), (16, 1, 0x804): (b"version" * 3, 0)}
        base = 0x61000
        head, at = pe_payload.resource_directory(resources, base, 5, (RCDATA, 200, 0))
        self.assertEqual(at % 16, 0)
        section = head + b"12345"
        expected = {**resources, (RCDATA, 200, 0): (b"12345", 0)}
        self.assertEqual(pe_payload.read_resource_tree(section, base), expected)
        # Names come first, in upper-case order, as the loader's search expects.
        types = struct.unpack_from("<HH", head, 12)
        self.assertEqual(types, (1, 3))
        first = struct.unpack_from("<I", head, 16)[0]
        self.assertTrue(first & 0x80000000)


class ProgressTest(unittest.TestCase):
    class Clock:
        now = 0.0

        def __call__(self):
            return self.now

    def test_pacing(self):
        for terminal, interval in ((True, 1.0), (False, 5.0)):
            with self.subTest(terminal=terminal):
                out, clock = io.StringIO(), self.Clock()
                out.isatty = lambda: terminal
                report = reporting.Report(out=out, err=io.StringIO(), clock=clock)
                with report.step("archiving", "archiving"):
                    for tick in range(100):  # a call every 0.1 s for 10 s
                        clock.now = tick / 10
                        report.progress(f"at {tick}")
                shown = out.getvalue().count("zvpack:   at ")
                # The first after one interval: a quick step shows none.
                self.assertEqual(shown, int(10 / interval) - 1)
                self.assertEqual("\r" in out.getvalue(), terminal)
                self.assertTrue(out.getvalue().endswith("\n" if not terminal else "\r\033[K"))

    def test_quiet_shows_only_warnings(self):
        out, err = io.StringIO(), io.StringIO()
        report = reporting.Report(reporting.QUIET, out=out, err=err)
        with report.step("a", "a step"):
            report.progress("50 %")
            report.warn("careful")
        report.summary([("input", "1 file")])
        self.assertEqual((out.getvalue(), err.getvalue()), ("", "zvpack: warning: careful\n"))


if __name__ == "__main__":
    unittest.main()
