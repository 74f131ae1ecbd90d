#!/usr/bin/python3
"""Builds two releases of the sample with the packaging tool, as a maker would ship them one after
the other: v1 with a voice model in a folder of its own and a second note in docs, which v2 no
longer has; v2 with a new note in docs. Each is the sample release folder with those files added
or left out, its configuration's version and release list edited to match.

Usage: make_upgrade_installers.py --release DIR --config FILE --out DIR [zvpack arguments]
       writes DIR/v1/LirvoxSetup.exe and DIR/v2/LirvoxSetup.exe
"""

import argparse
import os
import shutil
import subprocess
import sys

REPO_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
ZVPACK = os.path.join(REPO_ROOT, "packaging", "zvpack")

RELEASES = {
    "v1": ("5.50", {"legacy/old-voice.bin": b"an old voice model\n", "docs/旧版说明.txt": "旧版\n".encode()}),
    "v2": ("5.60", {"docs/新功能.txt": "新功能\n".encode()}),
}


def edited_config(text: str, version: str, extra) -> str:
    lines = text.replace("\r\n", "\n").split("\n")
    for number, line in enumerate(lines):
        if line.startswith("version="):
            lines[number] = "version=" + version
        elif line.startswith("files="):
            lines[number] = line + "".join("," + entry.replace("/", "\\") for entry in extra)
    return "\n".join(lines)


def main(argv):
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--release", required=True)
    parser.add_argument("--config", required=True)
    parser.add_argument("--out", required=True)
    ours, zvpack_args = parser.parse_known_args(argv)
    with open(ours.config, encoding="utf-8-sig") as handle:
        config = handle.read()
    for name, (version, extra) in RELEASES.items():
        folder = os.path.join(ours.out, name)
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(ours.release, os.path.join(folder, "release"))
        for entry, data in extra.items():
            path = os.path.join(folder, "release", entry)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as handle:
                handle.write(data)
        with open(os.path.join(folder, "config.txt"), "w", encoding="utf-8") as handle:
            handle.write(edited_config(config, version, extra))
        subprocess.run([sys.executable, ZVPACK, *zvpack_args, "--release", os.path.join(folder, "release"),
                        "--config", os.path.join(folder, "config.txt"),
                        "--output", os.path.join(folder, "LirvoxSetup.exe")], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
