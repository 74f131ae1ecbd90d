#!/usr/bin/python3
"""How the payload archive's size depends on the unpacked size of its solid folders: packs a
release the way the packaging tool does (data files in LZMA2 with filters off, executable
images through BCJ2, two 7zz passes at the tool's level), once with unbounded solid folders and
once per bound (7zz's -ms=<size>), and compares each with one solid LZMA2 archive of the whole
release at the same level. Also shows how 7zz's multithreaded LZMA2 splits one folder.

    solid_blocks.py WORKDIR RELEASE [RELEASE ...]

Prints a markdown table; each archive must pass `7zz t`."""

import concurrent.futures
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging"))
from zvpacklib.payload import _ARCHIVE_SWITCHES, is_pe_image  # noqa: E402  the tool's own rules

# (solid block bound, LZMA2 dictionary or None for the level's own): a folder of a streaming
# decoder needs a window of the smaller of its dictionary and its unpacked size, and 7z never
# splits a file, so a file larger than the bound makes a folder of its own.
BOUNDS = [("16m", None), ("32m", None), ("64m", None), ("16m", "16m"), ("32m", "32m")]
ONLY = os.environ.get("ONLY")  # a substring of the row labels to run
REFERENCE = os.environ.get("REFERENCE")  # with ONLY: the size of the one solid archive, if known
MIB = 1024 * 1024


def run(*command, cwd=None):
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            env=dict(os.environ, LC_ALL="C.UTF-8"))
    return result.returncode, result.stdout.decode("utf-8", "replace")


def release_files(root):
    out = []
    for folder, _, names in os.walk(root):
        for name in names:
            out.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(out)


def switches(solid, extra=()):
    return [s if not s.startswith("-ms=") else "-ms=" + solid for s in _ARCHIVE_SWITCHES] + list(extra)


def pack(sevenzip, root, groups, archive, solid, extra=()):
    """groups: (list file, filter switch) pairs packed one after another into `archive`."""
    if os.path.exists(archive):
        os.remove(archive)
    for listfile, filter_switch in groups:
        code, output = run(sevenzip, "a", *switches(solid, extra), filter_switch, archive, "@" + listfile, cwd=root)
        if code != 0:
            raise SystemExit(f"7zz a failed for {archive}:\n{output}")
    return archive


def folders(sevenzip, archive, dictionaries=None):
    """Unpacked size of every 7z folder (solid block) of the archive, from `7zz l -slt`; the
    LZMA2 dictionary sizes the folders declare are added to `dictionaries`."""
    _, listing = run(sevenzip, "l", "-slt", archive)
    sizes, size = {}, 0
    for line in listing.split("\n----------\n", 1)[-1].splitlines():
        if line.startswith("Size = "):
            size = int(line[7:] or 0)
        elif line.startswith("Method = ") and dictionaries is not None:
            for method in line[9:].split():
                if method.startswith("LZMA2:"):  # "LZMA2:24" is 2^24 bytes, "LZMA2:96m" 96 MiB
                    size_text = method.split(":")[1]
                    dictionaries.add(f"{2 ** int(size_text) // MIB} MiB" if size_text.isdigit()
                                     else size_text.replace("m", " MiB"))
        elif line.startswith("Block = ") and line[8:].strip():
            block = int(line[8:])
            sizes[block] = sizes.get(block, 0) + size
    return sizes


def lzma2_resets(archive, offset=32):
    """Where the LZMA2 stream of the archive's first folder (its packed stream starts right
    after the signature header) resets its dictionary: the points from which it can be decoded
    on its own. Returns (chunks with a dictionary reset, unpacked bytes)."""
    with open(archive, "rb") as handle:
        handle.seek(offset)
        data = handle.read()
    at, unpacked, resets = 0, 0, 0
    while at < len(data):
        control = data[at]
        if control == 0:
            break
        if control in (1, 2):
            size = int.from_bytes(data[at + 1:at + 3], "big") + 1
            resets += control == 1
            at += 3 + size
        elif control >= 0x80:
            size = ((control & 0x1F) << 16) + int.from_bytes(data[at + 1:at + 3], "big") + 1
            packed = int.from_bytes(data[at + 3:at + 5], "big") + 1
            mode = (control >> 5) & 3
            resets += mode == 3
            at += 5 + (mode >= 2) + packed
        else:
            raise SystemExit(f"{archive}: not an LZMA2 stream at {offset + at}")
        unpacked += size
    return resets, unpacked


def measure(sevenzip, workdir, root, name):
    files = release_files(root)
    images = [f for f in files if is_pe_image(os.path.join(root, f))]
    data = [f for f in files if f not in images]
    lists = {}
    for key, group in (("all", files), ("data", data), ("images", images)):
        lists[key] = os.path.join(workdir, f"{name}-{key}.lst")
        with open(lists[key], "w", encoding="utf-8") as handle:
            handle.write("\n".join(group) + "\n")
    two_passes = [(lists["data"], "-mf=off"), (lists["images"], "-mf=BCJ2")]
    jobs = {"one solid LZMA2 (all files, filters off)": ([(lists["all"], "-mf=off")], "on", []),
            "today: data solid + images BCJ2 solid": (two_passes, "on", [])}
    for bound, dictionary in BOUNDS:
        if dictionary:
            jobs[f"data + images, -ms={bound}, dictionary {dictionary}"] = (two_passes, bound, [f"-m0=LZMA2:d={dictionary}"])
        else:
            jobs[f"data + images, -ms={bound}"] = (two_passes, bound, [])
    if ONLY:
        jobs = {k: v for i, (k, v) in enumerate(jobs.items()) if ONLY in k or (i == 0 and not REFERENCE)}
    # One at a time: 7zz at this level takes gigabytes per process on a large solid folder.
    with concurrent.futures.ThreadPoolExecutor(max_workers=1) as pool:
        futures = {label: pool.submit(pack, sevenzip, root, groups, os.path.join(workdir, f"{name}-{i}.7z"), solid, extra)
                   for i, (label, (groups, solid, extra)) in enumerate(jobs.items())}
        archives = {label: future.result() for label, future in futures.items()}
    unpacked = sum(os.path.getsize(os.path.join(root, f)) for f in files)
    reference = archives.get("one solid LZMA2 (all files, filters off)")
    base = os.path.getsize(reference) if reference else int(REFERENCE)
    print(f"\n{name}: {len(files)} files, {unpacked / MIB:.1f} MiB unpacked")
    print("| archive | size (bytes) | vs one solid LZMA2 | 7z folders | largest folder, unpacked | LZMA2 dictionaries | `7zz t` |")
    print("|---|---|---|---|---|---|---|")
    for label, archive in archives.items():
        size = os.path.getsize(archive)
        dictionaries = set()
        blocks = folders(sevenzip, archive, dictionaries)
        code, _ = run(sevenzip, "t", archive)
        print(f"| {label} | {size:,} | {100.0 * (size - base) / base:+.2f} % | {len(blocks)} | "
              f"{max(blocks.values()) / MIB:.1f} MiB | {', '.join(sorted(dictionaries))} | "
              f"{'ok' if code == 0 else f'FAILED ({code})'} |")
    for archive in archives.values():
        os.remove(archive)

    if ONLY:
        return
    # One data folder, unbounded: how the LZMA2 stream is split with one thread and with many.
    print(f"\n{name}, data files in one folder: LZMA2 dictionary resets inside the folder")
    for extra in (["-mmt=1"], ["-mmt=on"], ["-mmt=on", "-m0=LZMA2:c=16m"], ["-mmt=on", "-m0=LZMA2:c=32m"]):
        archive = pack(sevenzip, root, [(lists["data"], "-mf=off")], os.path.join(workdir, f"{name}-mt.7z"),
                       "on", extra)
        resets, size = lzma2_resets(archive)
        print(f"  {' '.join(extra)}: {len(folders(sevenzip, archive))} folder, {resets} chunk(s) starting "
              f"with a dictionary reset over {size / MIB:.1f} MiB, archive {os.path.getsize(archive):,} bytes")
        os.remove(archive)


def main():
    workdir, releases = sys.argv[1], sys.argv[2:]
    os.makedirs(workdir, exist_ok=True)
    _, banner = run("7zz")
    print(banner.strip().splitlines()[0])
    print("switches: " + " ".join(_ARCHIVE_SWITCHES) + " (the packaging tool's), -ms replaced per row")
    for root in releases:
        measure("7zz", workdir, root, os.path.basename(os.path.dirname(root.rstrip("/"))) or root)


if __name__ == "__main__":
    main()
