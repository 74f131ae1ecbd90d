"""Authenticode signing of the built executables with osslsigncode. The identity is checked here
first, because osslsigncode signs with any certificate whose key matches, code-signing usage or
not, and Windows then rejects the signature. The password never goes into a message, a command
line or a file of ours."""

import datetime
import os
import subprocess

from cryptography import x509
from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.serialization import pkcs12
from cryptography.x509.oid import ExtendedKeyUsageOID

from . import PackError, authenticode, read_input

PASSWORD_VARIABLE = "ZV_SIGN_PASSWORD"


class Identity:
    """A PKCS#12 file, or a PEM certificate (chain) with its PEM key; `password` is bytes,
    empty for an unencrypted key."""

    def __init__(self, pkcs12_file=None, cert_file=None, key_file=None, password=b""):
        self.pkcs12_file, self.cert_file, self.key_file = pkcs12_file, cert_file, key_file
        self.password = password

    def tool_arguments(self):
        if self.pkcs12_file:
            return ["-pkcs12", self.pkcs12_file]
        return ["-certs", self.cert_file, "-key", self.key_file]


def load_password(password_file, environ=os.environ) -> bytes:
    """From the password file, else from the environment variable; one final line end of the
    file is not part of the password. Empty when neither is given."""
    if password_file is None:
        return os.fsencode(environ.get(PASSWORD_VARIABLE, ""))
    data = read_input(password_file, "signing password file")
    for end in (b"\r\n", b"\n"):
        if data.endswith(end):
            return data[:-len(end)]
    return data


def _certificate_and_key(identity):
    password = identity.password or None
    if identity.pkcs12_file:
        try:
            key, cert, _ = pkcs12.load_key_and_certificates(
                read_input(identity.pkcs12_file, "signing identity"), password)
        except ValueError:
            raise PackError(f"cannot open the signing identity {identity.pkcs12_file}: wrong "
                            "password or not a PKCS#12 file") from None
        if key is None or cert is None:
            raise PackError(f"the signing identity {identity.pkcs12_file} holds no key and certificate")
        return cert, key
    try:
        cert = x509.load_pem_x509_certificate(read_input(identity.cert_file, "signing certificate"))
    except ValueError:
        raise PackError(f"the signing certificate {identity.cert_file} is not a PEM certificate") from None
    try:
        key = serialization.load_pem_private_key(read_input(identity.key_file, "signing key"), password)
    except (ValueError, TypeError):
        # TypeError: a password for an unencrypted key, or none for an encrypted one
        raise PackError(f"cannot open the signing key {identity.key_file}: wrong password, a "
                        "password where none is needed or none where one is, or not a PEM "
                        "private key") from None
    return cert, key


def check_identity(identity, now=None):
    """Refuses an identity Windows would not take for signing code, before anything is built."""
    cert, key = _certificate_and_key(identity)
    subject = cert.subject.rfc4514_string()
    try:
        usages = cert.extensions.get_extension_for_class(x509.ExtendedKeyUsage).value
    except x509.ExtensionNotFound:
        # Windows would take a certificate without the extension for any use; code-signing
        # certificates always list the usage, so its absence means a wrong file.
        usages = []
    if ExtendedKeyUsageOID.CODE_SIGNING not in usages:
        raise PackError(f"the signing certificate ({subject}) is not for code signing "
                        "(its extended key usage lacks codeSigning)")
    der, info = serialization.Encoding.DER, serialization.PublicFormat.SubjectPublicKeyInfo
    if key.public_key().public_bytes(der, info) != cert.public_key().public_bytes(der, info):
        raise PackError(f"the signing key does not belong to the certificate ({subject})")
    # This version of the cryptography module gives the validity as naive UTC times.
    now = now or datetime.datetime.utcnow()
    if not cert.not_valid_before <= now <= cert.not_valid_after:
        raise PackError(f"the signing certificate ({subject}) is not valid now (valid from "
                        f"{cert.not_valid_before:%Y-%m-%d} to {cert.not_valid_after:%Y-%m-%d})")


def sign_command(identity, source, target, description, url="", timestamp_url="", tool="osslsigncode"):
    command = [tool, "sign", *identity.tool_arguments()]
    if identity.password:
        # The password comes in on stdin; osslsigncode refuses an empty one, so an unencrypted
        # key gets no -readpass at all.
        command += ["-readpass", "/dev/stdin"]
    command += ["-h", "sha256", "-n", description]
    if url:
        command += ["-i", url]
    if timestamp_url:
        command += ["-ts", timestamp_url]  # RFC 3161
    return command + ["-in", source, "-out", target]


def sign_file(identity, source, target, description, url="", timestamp_url="", tool="osslsigncode"):
    """Signs `source` into `target` with SHA-256; on failure no `target` is left. osslsigncode
    signs only the small content that names the image digest taken here, and the signature is
    appended to a copy, so that no step holds the file in memory."""
    content, signature = target + ".content.p7", target + ".signature.p7"
    try:
        with open(source, "rb") as handle:
            digest = authenticode.image_digest(handle)
        with open(content, "wb") as handle:
            handle.write(authenticode.indirect_data(digest))
        command = sign_command(identity, content, signature, description, url, timestamp_url, tool)
        _run_signer(identity, command, os.path.basename(source), signature, tool)
        with open(signature, "rb") as handle:
            authenticode.attach(source, handle.read(), target)
    except BaseException:
        if os.path.exists(target):
            os.remove(target)
        raise
    finally:
        for path in (content, signature):
            if os.path.exists(path):
                os.remove(path)


def _run_signer(identity, command, name, signature, tool):
    try:
        result = subprocess.run(command, input=identity.password, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=300)
    except FileNotFoundError:
        raise PackError(f"signing failed: {tool} not found (Debian package osslsigncode)") from None
    except subprocess.TimeoutExpired:
        raise PackError(f"signing {name} timed out") from None
    if result.returncode != 0 or not os.path.isfile(signature):
        # osslsigncode's diagnostics name files and servers, never the password.
        raise PackError(f"signing {name} failed:\n"
                        f"{result.stdout.decode('utf-8', 'replace').strip()}")
