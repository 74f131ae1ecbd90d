"""Signed builds: a throw-away certificate authority and identities made with openssl, the
sample-sized release signed with each kind of identity and checked with osslsigncode against that
authority, the identities and options the tool must refuse before it writes anything, and the
digest and signature the tool writes itself held against osslsigncode's own."""

import datetime
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import tracemalloc
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from test_zvpack import REPO, ZVPACK, Fixture, config_with_files  # noqa: E402
from pe_resources import read_resources  # noqa: E402

sys.path.insert(0, os.path.join(REPO, "packaging"))
from zvpacklib import PackError, authenticode, payload, signing  # noqa: E402

RCDATA = 10
PASSWORD = "correct horse 电池"
CONFIG = config_with_files(",".join(Fixture.FILES), "version=5.51\npublisher=沃澜网络\n"
                           "website=https://lirvox.example/\n")


def make_identities(add_cleanup):
    folder = tempfile.mkdtemp(prefix="zvpack-identity-")
    add_cleanup(shutil.rmtree, folder)
    subprocess.run(["bash", os.path.join(HERE, "make_signing_identity.sh"), folder], check=True,
                   capture_output=True)
    return folder


def verify(path, ca):
    """osslsigncode's verdict on `path` against the test authority: (passed, its output)."""
    result = subprocess.run(["osslsigncode", "verify", "-CAfile", ca, "-TSA-CAfile", ca, "-in", path],
                            capture_output=True, text=True)
    return result.returncode == 0 and "Signature verification: ok" in result.stdout, \
        result.stdout + result.stderr


class IdentityCheckTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ids = make_identities(cls.addClassCleanup)

    def path(self, name):
        return os.path.join(self.ids, name)

    def test_password_sources(self):
        with tempfile.TemporaryDirectory() as folder:
            for ending in (b"", b"\n", b"\r\n"):
                path = os.path.join(folder, "pass")
                with open(path, "wb") as handle:
                    handle.write(PASSWORD.encode() + ending)
                self.assertEqual(signing.load_password(path, {signing.PASSWORD_VARIABLE: "other"}),
                                 PASSWORD.encode())
        self.assertEqual(signing.load_password(None, {signing.PASSWORD_VARIABLE: PASSWORD}),
                         PASSWORD.encode())
        self.assertEqual(signing.load_password(None, {}), b"")
        with self.assertRaisesRegex(PackError, "cannot read the signing password file"):
            signing.load_password(self.path("none"), {})

    def test_validity_period(self):
        identity = signing.Identity(cert_file=self.path("codesign.pem"), key_file=self.path("codesign.key"))
        signing.check_identity(identity)
        for moment in (datetime.datetime(2000, 1, 1), datetime.datetime.utcnow() + datetime.timedelta(days=3)):
            with self.subTest(moment):
                with self.assertRaisesRegex(PackError, r"\(CN=Test codesign,O=沃澜网络\) is not valid now"):
                    signing.check_identity(identity, moment)


def read(path):
    with open(path, "rb") as handle:
        return handle.read()


class TimeStampAuthority:
    """An RFC 3161 time-stamp server on a free local port that answers with `openssl ts -reply`
    as the test authority's tsa identity; `answered` counts its answers."""

    def __init__(self, ids, add_cleanup):
        self.answered = 0
        authority = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query, reply = os.path.join(ids, "query.tsq"), os.path.join(ids, "reply.tsr")
                with open(query, "wb") as handle:
                    handle.write(self.rfile.read(int(self.headers["Content-Length"])))
                subprocess.run(["openssl", "ts", "-reply", "-config", os.path.join(ids, "tsa.cnf"),
                                "-queryfile", query, "-signer", os.path.join(ids, "tsa.pem"),
                                "-inkey", os.path.join(ids, "tsa.key"), "-out", reply],
                               check=True, capture_output=True)
                answer = read(reply)
                self.send_response(200)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(answer)))
                self.end_headers()
                self.wfile.write(answer)
                authority.answered += 1

            def log_message(self, *arguments):
                pass

        server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        add_cleanup(server.server_close)
        add_cleanup(server.shutdown)
        self.url = f"http://127.0.0.1:{server.server_address[1]}/"


@unittest.skipUnless(os.path.isfile(os.environ.get("ZV_SAMPLE_INSTALLER", "")),
                     "needs the sample installer (ZV_SAMPLE_INSTALLER)")
class PeerAgreementTest(unittest.TestCase):
    """The digest content and the signed file the tool writes itself, byte for byte what
    osslsigncode writes for the same image, and the images it refuses."""

    @classmethod
    def setUpClass(cls):
        cls.ids = make_identities(cls.addClassCleanup)
        cls.sample = read(os.environ["ZV_SAMPLE_INSTALLER"])

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zvpack-peer-")
        self.addCleanup(shutil.rmtree, self.work)

    def write(self, name, data):
        path = os.path.join(self.work, name)
        with open(path, "wb") as handle:
            handle.write(data)
        return path

    def osslsigncode(self, *arguments):
        result = subprocess.run(["osslsigncode", *arguments], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_same_bytes_as_osslsigncode(self):
        ca = os.path.join(self.ids, "ca.pem")
        # The linker's files end on a 512-byte boundary; bytes after the sections off the 8-byte
        # one are padded before the certificate table and hashed with it.
        for label, data in (("as linked", self.sample), ("3 bytes after the sections", self.sample + b"abc")):
            with self.subTest(label):
                image = self.write(f"{len(data)}.exe", data)
                with open(image, "rb") as handle:
                    ours = authenticode.indirect_data(authenticode.image_digest(handle))
                theirs, signature = image + ".data.p7", image + ".signature.p7"
                self.osslsigncode("extract-data", "-h", "sha256", "-in", image, "-out", theirs)
                self.assertEqual(ours, read(theirs))
                self.osslsigncode("sign", "-certs", os.path.join(self.ids, "codesign.pem"), "-key",
                                  os.path.join(self.ids, "codesign.key"), "-h", "sha256",
                                  "-in", theirs, "-out", signature)
                attached, mine = image + ".attached.exe", image + ".mine.exe"
                self.osslsigncode("attach-signature", "-sigin", signature, "-CAfile", ca,
                                  "-in", image, "-out", attached)
                authenticode.attach(image, read(signature), mine)
                self.assertEqual(read(mine), read(attached))
                passed, report = verify(mine, ca)
                self.assertTrue(passed, report)

    def test_images_it_refuses(self):
        signed = self.write("signed.exe", b"")
        authenticode.attach(self.write("plain.exe", self.sample), b"\x30\x00", signed)
        cases = [
            ("signed already", read(signed), "the executable is signed already"),
            ("headers cut short", self.sample[:0x180], "the executable's headers are damaged"),
            ("sections cut short", self.sample[:len(self.sample) // 2],
             "the executable is shorter than its sections"),
        ]
        identity = signing.Identity(cert_file=os.path.join(self.ids, "codesign.pem"),
                                    key_file=os.path.join(self.ids, "codesign.key"))
        for label, data, message in cases:
            with self.subTest(label):
                source, target = self.write("source.exe", data), os.path.join(self.work, "target.exe")
                with self.assertRaisesRegex(PackError, message):
                    signing.sign_file(identity, source, target, "Lirvox 安装程序")
                self.assertFalse([n for n in os.listdir(self.work) if n.startswith("target")])

    def test_large_image_in_pieces(self):
        # The sample with zeros after it to 64 MiB (sparse on disk): neither the digest nor the
        # copy with the signature appended holds more than a few pieces of it.
        image = self.write("large.exe", self.sample)
        with open(image, "r+b") as handle:
            handle.truncate(64 << 20)
        tracemalloc.start()
        try:
            with open(image, "rb") as handle:
                authenticode.image_digest(handle)
            authenticode.attach(image, bytes(3000), image + ".signed")
            _, peak = tracemalloc.get_traced_memory()
        finally:
            tracemalloc.stop()
        self.assertLess(peak, 4 * payload.CHUNK)
        self.assertEqual(os.path.getsize(image + ".signed"), (64 << 20) + 8 + 3000)


@unittest.skipUnless(os.environ.get("ZV_TOOLCHAIN"), "needs the built project (ZV_TOOLCHAIN)")
class SignedBuildTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ids = make_identities(cls.addClassCleanup)
        cls.pass_file = os.path.join(cls.ids, "pass.txt")
        # osslsigncode is looked up on PATH; this one notes its command lines before it signs.
        cls.tools = tempfile.mkdtemp(prefix="zvpack-tools-")
        cls.addClassCleanup(shutil.rmtree, cls.tools)
        cls.argv_log = os.path.join(cls.tools, "argv.log")
        real = shutil.which("osslsigncode")
        with open(os.path.join(cls.tools, "osslsigncode"), "w") as handle:
            handle.write(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{cls.argv_log}"\nexec "{real}" "$@"\n')
        os.chmod(os.path.join(cls.tools, "osslsigncode"), 0o755)

    def path(self, name):
        return os.path.join(self.ids, name)

    def run_signed(self, *options, env=None):
        fixture = Fixture(self.addCleanup)
        config = fixture.write_config(CONFIG)
        environment = {"PATH": self.tools + os.pathsep + os.environ["PATH"], **(env or {})}
        return fixture, fixture.run(config, *options, env=environment)

    def assert_signed(self, fixture, result, timestamped=False):
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("signing the uninstaller", result.stdout)
        self.assertIn("signing the installer", result.stdout)
        with open(fixture.output, "rb") as handle:
            uninstaller = read_resources(handle.read())[(RCDATA, 6)]
        embedded = os.path.join(fixture.dir, "uninstall.exe")
        with open(embedded, "wb") as handle:
            handle.write(uninstaller)
        for label, path in (("installer", fixture.output), ("embedded uninstaller", embedded)):
            passed, report = verify(path, self.path("ca.pem"))
            self.assertTrue(passed, f"{label}: {report}")
            self.assertIn("Timestamp Server Signature verification: ok" if timestamped else
                          "Timestamp is not available", report, label)
        self.assertEqual(os.listdir(fixture.tmp), [])

    def test_identity_kinds(self):
        cases = [
            ("PKCS#12 with a password file", ["--sign-pkcs12", self.path("codesign.p12"),
                                              "--sign-pass-file", self.pass_file], None),
            ("PKCS#12 with the environment variable", ["--sign-pkcs12", self.path("codesign.p12")],
             {signing.PASSWORD_VARIABLE: PASSWORD}),
            ("PEM certificate and unencrypted key", ["--sign-cert", self.path("codesign.pem"),
                                                     "--sign-key", self.path("codesign.key")], None),
        ]
        for label, options, env in cases:
            with self.subTest(label):
                if os.path.exists(self.argv_log):
                    os.remove(self.argv_log)
                fixture, result = self.run_signed(*options, env=env)
                self.assert_signed(fixture, result)
                self.assertNotIn(PASSWORD, result.stdout + result.stderr)
                with open(self.argv_log, encoding="utf-8") as handle:
                    arguments = handle.read()
                self.assertNotIn(PASSWORD.split()[0], arguments)
                # Both signatures are SHA-256 and name the file's role and the website.
                for expected in ("sha256", "Lirvox 卸载程序", "Lirvox 安装程序", "https://lirvox.example/"):
                    self.assertIn(expected, arguments.splitlines())
                # osslsigncode gets the small content naming the digest, never an executable.
                lines = arguments.splitlines()
                inputs = [lines[at + 1] for at, word in enumerate(lines) if word == "-in"]
                self.assertEqual(len(inputs), 2, arguments)
                for path in inputs:
                    self.assertTrue(path.endswith(".content.p7"), path)

    def test_timestamped_build(self):
        authority = TimeStampAuthority(self.ids, self.addCleanup)
        fixture, result = self.run_signed("--sign-cert", self.path("codesign.pem"), "--sign-key",
                                          self.path("codesign.key"), "--timestamp-url", authority.url)
        self.assert_signed(fixture, result, timestamped=True)
        self.assertEqual(authority.answered, 2)

    def test_refusals_write_nothing(self):
        wrong = os.path.join(self.ids, "wrong.txt")
        with open(wrong, "w") as handle:
            handle.write("battery staple\n")
        p12, pem, key = self.path("codesign.p12"), self.path("codesign.pem"), self.path("codesign.key")
        cases = [
            ("wrong password", ["--sign-pkcs12", p12, "--sign-pass-file", wrong], None,
             [f"cannot open the signing identity {p12}: wrong password"]),
            ("missing password", ["--sign-pkcs12", p12], None, ["wrong password"]),
            ("server certificate", ["--sign-pkcs12", self.path("server.p12"), "--sign-pass-file",
                                    self.pass_file], None,
             ["(CN=Test server,O=沃澜网络) is not for code signing", "lacks codeSigning"]),
            ("no extended key usage", ["--sign-cert", self.path("noeku.pem"), "--sign-key",
                                       self.path("noeku.key")], None,
             ["(CN=Test noeku,O=沃澜网络) is not for code signing"]),
            ("key of another certificate", ["--sign-cert", pem, "--sign-key", self.path("server.key")],
             None, ["the signing key does not belong to the certificate (CN=Test codesign,O=沃澜网络)"]),
            ("password for an unencrypted key", ["--sign-cert", pem, "--sign-key", key], {
                signing.PASSWORD_VARIABLE: PASSWORD}, [f"cannot open the signing key {key}"]),
            ("certificate file that is a key", ["--sign-cert", key, "--sign-key", key], None,
             ["is not a PEM certificate"]),
            # A closed port on this machine: the option reaches osslsigncode, whose failure ends
            # the build after the identity passed.
            ("time-stamp server unreachable", ["--sign-cert", pem, "--sign-key", key,
                                               "--timestamp-url", "http://127.0.0.1:9/"], None,
             ["signing uninstall.unsigned.exe failed"]),
        ]
        for label, options, env, expected in cases:
            with self.subTest(label):
                fixture, result = self.run_signed(*options, env=env)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                for text in expected:
                    self.assertIn(text, result.stderr)
                self.assertFalse(os.path.exists(os.path.dirname(fixture.output)))
                self.assertEqual(os.listdir(fixture.tmp), [])
                self.assertNotIn(PASSWORD, result.stdout + result.stderr)

    def test_wrong_arguments(self):
        p12, pem = self.path("codesign.p12"), self.path("codesign.pem")
        cases = [
            ("PKCS#12 and PEM", ["--sign-pkcs12", p12, "--sign-cert", pem, "--sign-key", pem]),
            ("certificate without key", ["--sign-cert", pem]),
            ("key without certificate", ["--sign-key", pem]),
            ("time-stamp server without identity", ["--timestamp-url", "http://127.0.0.1:9/"]),
            ("password file without identity", ["--sign-pass-file", self.pass_file]),
        ]
        for label, options in cases:
            with self.subTest(label):
                fixture, result = self.run_signed(*options)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertFalse(os.path.exists(os.path.dirname(fixture.output)))

    def test_signed_build_compares_equal_to_a_rebuild(self):
        key, iv = os.path.join(self.ids, "payload.key"), os.path.join(self.ids, "payload.iv")
        with open(key, "w") as handle:
            handle.write("Fx7#kQ2v!Lm9@wR4_zT6&pN1*bH8%sJ3")
        with open(iv, "w") as handle:
            handle.write("000102030405060708090a0b0c0d0e0f")
        same = ["--key-file", key, "--iv-file", iv]
        identity = ["--sign-cert", self.path("codesign.pem"), "--sign-key", self.path("codesign.key")]
        shipped, result = self.run_signed(*same, *identity)
        self.assert_signed(shipped, result)
        builds = {"signed again": self.run_signed(*same, *identity),
                  "unsigned": self.run_signed(*same)}
        changed, _ = self.run_signed(*same)
        with open(os.path.join(changed.release, "sub dir", "a.txt"), "a") as handle:
            handle.write("changed")
        builds["another release"] = (changed, changed.run(changed.write_config(CONFIG), *same))
        for label, (rebuilt, result) in builds.items():
            with self.subTest(label):
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(shipped.output, "rb") as one, open(rebuilt.output, "rb") as other:
                    self.assertNotEqual(one.read(), other.read())
                check = subprocess.run(["/usr/bin/python3", ZVPACK, "--compare", shipped.output,
                                        rebuilt.output], capture_output=True, text=True)
                if label == "another release":
                    self.assertEqual(check.returncode, 1, check.stdout)
                    self.assertRegex(check.stderr, r"differ in: resource 10/200/\d+\n")
                else:
                    self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
                    self.assertIn("are the same build (signatures aside)", check.stdout)


if __name__ == "__main__":
    unittest.main()
