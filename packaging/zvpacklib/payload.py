"""The payload: a solid 7z archive of the release folder, encrypted as RCDATA 200 expects
(16-byte IV, then AES-256-CBC with PKCS #7 padding)."""

import os
import subprocess

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

from . import PackError

# What the installer's 7z decoder can unpack; anything else would fail on the user's machine.
SUPPORTED_METHODS = {"Copy", "LZMA", "LZMA2", "BCJ", "BCJ2"}

# Solid LZMA2 at the highest level. 7zz's own filter choice is off: it would pick filters the
# installer cannot decode (Delta for WAV files, for one).
_ARCHIVE_SWITCHES = ["-t7z", "-mx=9", "-ms=on", "-mhe=off", "-scsUTF-8", "-spd", "-bd", "-bb0", "-y"]


def is_pe_image(path: str) -> bool:
    """Whether the file is a Windows executable image (exe, dll, plug-in): those pack better
    through BCJ2."""
    with open(path, "rb") as handle:
        if handle.read(2) != b"MZ":
            return False
        handle.seek(0x3C)
        offset = int.from_bytes(handle.read(4), "little")
        handle.seek(offset)
        return handle.read(4) == b"PE\0\0"


def _run(command, cwd=None):
    try:
        result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                env=dict(os.environ, LC_ALL="C.UTF-8"))
    except FileNotFoundError:
        raise PackError(f"{command[0]} not found (Debian package 7zip, or pass --7zz)") from None
    if result.returncode != 0:
        output = result.stdout.decode("utf-8", "replace").strip()
        raise PackError(f"{os.path.basename(command[0])} failed (exit code {result.returncode}):\n{output}")
    return result.stdout.decode("utf-8", "replace")


def list_archive(sevenzip: str, archive: str):
    """The archive's entries as (path, [method names]) from `7zz l -slt`."""
    listing = _run([sevenzip, "l", "-slt", "-scsUTF-8", archive])
    entries, record = [], None
    body = listing.split("\n----------\n", 1)[-1]
    for line in body.splitlines():
        if line.startswith("Path = "):
            record = [line[len("Path = "):], []]
            entries.append(record)
        elif line.startswith("Method = ") and record is not None:
            record[1] = [token.split(":")[0] for token in line[len("Method = "):].split()]
    return entries


def make_archive(sevenzip: str, root: str, files, archive: str, workdir: str):
    """Archives exactly `files` (paths relative to `root`) and checks what 7zz made of them: one
    solid LZMA2 folder for data files, a second one through BCJ2 for executable images."""
    images = [f for f in files if is_pe_image(os.path.join(root, f))]
    groups = (("data", [f for f in files if f not in images], "-mf=off"),
              ("images", images, "-mf=BCJ2"))
    for name, group, filter_switch in groups:
        if not group:
            continue
        listfile = os.path.join(workdir, name + ".lst")
        with open(listfile, "w", encoding="utf-8") as handle:
            handle.write("\n".join(group) + "\n")
        _run([sevenzip, "a", *_ARCHIVE_SWITCHES, filter_switch, archive, "@" + listfile], cwd=root)

    entries = list_archive(sevenzip, archive)
    names = sorted(path for path, _ in entries)
    if names != sorted(files):
        raise PackError("7zz did not archive the release as listed: got "
                        + ", ".join(sorted(set(names) ^ set(files))))
    for path, methods in entries:
        unsupported = [m for m in methods if m not in SUPPORTED_METHODS]
        if unsupported:
            raise PackError(f"7zz used a method the installer cannot unpack for {path}: "
                            + " ".join(unsupported))


def encrypt_payload(archive: bytes, key: bytes) -> bytes:
    iv = os.urandom(16)
    padder = padding.PKCS7(128).padder()
    padded = padder.update(archive) + padder.finalize()
    encryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return iv + encryptor.update(padded) + encryptor.finalize()
