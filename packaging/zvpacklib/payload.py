"""The payload: a 7z archive of the release folder in solid folders of bounded size, encrypted as
RCDATA 200 expects (16-byte IV, then AES-256-CBC with PKCS #7 padding)."""

import hashlib
import hmac
import os
import re
import subprocess

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

from . import PackError

_PERCENT = re.compile(rb"(\d{1,3})%")

# What the installer's 7z decoder can unpack; anything else would fail on the user's machine.
SUPPORTED_METHODS = {"Copy", "LZMA", "LZMA2", "BCJ", "BCJ2"}

# The installer decodes the archive's folders side by side, each through a window no larger than
# its LZMA2 dictionary, so the folder size bounds how much one decoding holds and how many can run
# at once. Solid folders of 16 MiB with a 16 MiB dictionary made the benchmark release's archive
# 0.06 % larger than two unbounded solid folders (0.02 % at 32 MiB, 0.01 % at 64 MiB) and left it
# 2.6 % smaller than one solid LZMA2 folder of everything at the same level. A file
# larger than the bound makes a folder of its own: 7z never splits a file.
SOLID_BLOCK_MIB = 16

# Executable images go through BCJ2, whose four streams belong together: one worker decodes such
# a folder from its start to its end, and images decode slowest per byte. Their folders are
# bounded at half the size so that the images of a release spread over more workers: on the
# benchmark release the folder of its two DLLs (16 MiB) had set the job's time on many cores.
# Splitting them cost 0.03 % of its archive.

# LZMA2 at the highest level. 7zz's own filter choice is off: it would pick filters the
# installer cannot decode (Delta for WAV files, for one). No file times or attributes: the
# installer ignores them, and without them two copies of one release make the same archive.
_ARCHIVE_SWITCHES = ["-t7z", "-mx=9", f"-ms={SOLID_BLOCK_MIB}m", "-mhe=off", "-mtm=off", "-mtc=off",
                     "-mta=off", "-mtr=off", "-scsUTF-8", "-spd", "-bb0", "-y"]
CHUNK = 1 << 20  # what the streaming steps hold of the payload at a time


def archive_switches(block_mib: int = SOLID_BLOCK_MIB, solid_kib: int = 0):
    """7zz's switches for folders of at most `block_mib` MiB (`solid_kib` KiB when given) with a
    dictionary of `block_mib` MiB."""
    # The LZMA2 block size named: left to 7zz it is four dictionaries on four or more threads and
    # one unbroken stream on fewer, so the same release packed to other bytes on a small machine.
    # Each block starts with a dictionary reset and decodes on its own.
    solid = f"-ms={solid_kib}k" if solid_kib else f"-ms={block_mib}m"
    return ([s if not s.startswith("-ms=") else solid for s in _ARCHIVE_SWITCHES]
            + [f"-m0=LZMA2:d={block_mib}m:c={4 * block_mib}m"])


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


def _run(command, cwd=None, percent=None):
    """Runs 7zz; `percent` gets each percentage its progress output shows (-bsp1)."""
    try:
        child = subprocess.Popen(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                 env=dict(os.environ, LC_ALL="C.UTF-8"))
    except FileNotFoundError:
        raise PackError(f"{command[0]} not found (Debian package 7zip, or pass --7zz)") from None
    output = bytearray()
    with child:
        while True:
            piece = child.stdout.read1(4096)
            if not piece:
                break
            output += piece
            if percent:
                shown = _PERCENT.findall(piece)
                if shown:
                    percent(int(shown[-1]))
    text = output.decode("utf-8", "replace")
    if child.returncode != 0:
        raise PackError(f"{os.path.basename(command[0])} failed (exit code {child.returncode}):\n"
                        + text.replace("\b", "").strip())
    return text


def list_archive_entries(sevenzip: str, archive: str):
    """The archive's entries from `7zz l -slt` as dicts: path, methods (names), size, block
    (its solid folder, None for an empty file)."""
    listing = _run([sevenzip, "l", "-slt", "-scsUTF-8", archive])
    entries, record = [], None
    body = listing.split("\n----------\n", 1)[-1]
    for line in body.splitlines():
        if line.startswith("Path = "):
            record = {"path": line[len("Path = "):], "methods": [], "size": 0, "block": None}
            entries.append(record)
        elif record is None:
            continue
        elif line.startswith("Method = "):
            record["methods"] = [token.split(":")[0] for token in line[len("Method = "):].split()]
        elif line.startswith("Size = ") and line[len("Size = "):].strip():
            record["size"] = int(line[len("Size = "):])
        elif line.startswith("Block = ") and line[len("Block = "):].strip():
            record["block"] = int(line[len("Block = "):])
    return entries


def make_archive(sevenzip: str, root: str, files, archive: str, workdir: str,
                 block_mib: int = SOLID_BLOCK_MIB, images=None, progress=None):
    """Archives exactly `files` (paths relative to `root`, in sorted order) and checks what 7zz
    made of them: solid LZMA2 folders of data files and, apart from them, folders of executable
    images through BCJ2 of half the size, none above its bound (`block_mib` MiB for data files)
    unpacked unless it holds a single file.
    `progress(done, total)` hears how many input bytes 7zz has been through."""
    if images is None:
        images = [f for f in files if is_pe_image(os.path.join(root, f))]
    image_set = set(images)
    bound_kib = {"data": block_mib << 10, "images": block_mib << 9}
    groups = (("data", sorted(f for f in files if f not in image_set), "-mf=off"),
              ("images", sorted(images), "-mf=BCJ2"))
    sizes = {name: sum(os.path.getsize(os.path.join(root, f)) for f in group)
             for name, group, _ in groups}
    total, before = sum(sizes.values()), 0
    for name, group, filter_switch in groups:
        if not group:
            continue
        listfile = os.path.join(workdir, name + ".lst")
        with open(listfile, "w", encoding="utf-8") as handle:
            handle.write("\n".join(group) + "\n")

        def percent(value, base=before, size=sizes[name]):
            if progress:
                progress(base + size * value // 100, total)
        _run([sevenzip, "a", *archive_switches(block_mib, bound_kib[name]), "-bsp1",
              filter_switch, archive, "@" + listfile], cwd=root, percent=percent)
        before += sizes[name]

    entries = list_archive_entries(sevenzip, archive)
    names = sorted(e["path"] for e in entries)
    if names != sorted(files):
        raise PackError("7zz did not archive the release as listed: got "
                        + ", ".join(sorted(set(names) ^ set(files))))
    folders = {}
    for entry in entries:
        unsupported = [m for m in entry["methods"] if m not in SUPPORTED_METHODS]
        if unsupported:
            raise PackError(f"7zz used a method the installer cannot unpack for {entry['path']}: "
                            + " ".join(unsupported))
        if entry["block"] is not None:
            folders.setdefault(entry["block"], []).append(entry)
    for members in folders.values():
        unpacked = sum(e["size"] for e in members)
        bound = bound_kib["images" if "BCJ2" in members[0]["methods"] else "data"]
        if len(members) > 1 and unpacked > bound << 10:
            raise PackError(f"7zz made a solid folder of {unpacked} bytes, above {bound} KiB: "
                            + ", ".join(e["path"] for e in members))
        if len({"BCJ2" in e["methods"] for e in members}) > 1:
            raise PackError("7zz mixed executable images and data files in one folder: "
                            + ", ".join(e["path"] for e in members))


def encrypt_stream(source, target, key: bytes, iv: bytes, progress=None, total=0):
    """Writes the payload of the archive read from `source` to `target`, CHUNK bytes at a time:
    what it holds never grows with the archive."""
    padder = padding.PKCS7(128).padder()
    encryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    target.write(iv)
    done = 0
    while True:
        block = source.read(CHUNK)
        if not block:
            break
        target.write(encryptor.update(padder.update(block)))
        done += len(block)
        if progress:
            progress(done, total)
    target.write(encryptor.update(padder.finalize()) + encryptor.finalize())


def derived_iv(archive_path: str, key: bytes) -> bytes:
    """An IV that is a function of the key and the archive (HMAC-SHA-256, first 16 bytes), for
    builds that must come out the same; it reveals only whether two archives are equal."""
    mac = hmac.new(key, digestmod=hashlib.sha256)
    with open(archive_path, "rb") as handle:
        for block in iter(lambda: handle.read(CHUNK), b""):
            mac.update(block)
    return mac.digest()[:16]


def read_iv_file(path: str) -> bytes:
    """16 bytes, given as 32 hexadecimal digits (one line end may follow) or as the raw bytes."""
    try:
        with open(path, "rb") as handle:
            data = handle.read(100)
    except OSError as error:
        raise PackError(f"cannot read the IV file {path}: {error.strerror}") from None
    text = data.rstrip(b"\r\n")
    if len(text) == 32 and re.fullmatch(rb"[0-9A-Fa-f]{32}", text):
        return bytes.fromhex(text.decode("ascii"))
    if len(data) == 16:
        return data
    raise PackError(f"the IV file {path} must hold 32 hexadecimal digits or 16 bytes")
