#!/usr/bin/python3
"""Builds the sample with a larger release, for tests that must act while an installation is
still running: the sample release folder with COUNT data files of SIZE bytes added in a folder of
their own, each different and only partly compressible, so that unpacking them takes a while
on any machine, and the configuration's release list edited to match.

Usage: make_large_installer.py --release DIR --config FILE --out DIR --count N --size BYTES
                               [zvpack arguments]
       writes DIR/LirvoxSetup.exe (and DIR/release, DIR/config.txt)
"""

import argparse
import os
import random
import shutil
import subprocess
import sys

REPO_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
ZVPACK = os.path.join(REPO_ROOT, "packaging", "zvpack")


def data_file(index: int, size: int) -> bytes:
    # Sixteen symbols drawn at random: LZMA keeps about half, and decodes literal by literal.
    generator = random.Random(index)
    return bytes(0x40 + (byte & 0x0F) for byte in generator.randbytes(size))


def main(argv):
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--release", required=True)
    parser.add_argument("--config", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--count", type=int, required=True)
    parser.add_argument("--size", type=int, required=True)
    ours, zvpack_args = parser.parse_known_args(argv)
    release = os.path.join(ours.out, "release")
    shutil.rmtree(release, ignore_errors=True)
    shutil.copytree(ours.release, release)
    entries = []
    os.makedirs(os.path.join(release, "DSP", "voices"))
    for index in range(ours.count):
        entry = f"DSP\\voices\\voice-{index:04d}.bin"
        with open(os.path.join(release, *entry.split("\\")), "wb") as handle:
            handle.write(data_file(index, ours.size))
        entries.append(entry)
    with open(ours.config, encoding="utf-8-sig") as handle:
        lines = handle.read().replace("\r\n", "\n").split("\n")
    lines = [line + "," + ",".join(entries) if line.startswith("files=") else line for line in lines]
    config = os.path.join(ours.out, "config.txt")
    with open(config, "w", encoding="utf-8") as handle:
        handle.write("\n".join(lines))
    subprocess.run([sys.executable, ZVPACK, *zvpack_args, "--release", release, "--config", config,
                    "--output", os.path.join(ours.out, "LirvoxSetup.exe")], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
