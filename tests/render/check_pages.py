#!/usr/bin/env python3
"""Checks the page tool's pictures: every screen at both scales, the surface's pixel size, and
real content (a blank or one-colour picture fails)."""
import struct
import sys
import zlib
from pathlib import Path

SCREENS = ["welcome", "welcome-no-slogan", "welcome-not-agreed", "welcome-notice",
           "welcome-hover", "progress-01-preparing", "progress-30-unpacking",
           "progress-50-crossfade", "progress-75-slide2", "progress-98-finishing",
           "finish-0000ms", "finish-0300ms", "finish-0450ms", "finish-2000ms", "finish-hover"]
# The sample's content is 420 x 400 DIPs, plus the 10-DIP shadow margin on each side.
SCALES = {"1x": (440, 420), "1.5x": (660, 630)}


def read_png(path):
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, width, height, idat = 8, 0, 0, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    return width, height, zlib.decompress(idat)


def main(folder):
    folder = Path(folder)
    failures = []
    for screen in SCREENS:
        for scale, size in SCALES.items():
            path = folder / f"{screen}@{scale}.png"
            if not path.exists():
                failures.append(f"{path.name}: missing")
                continue
            width, height, raw = read_png(path)
            if (width, height) != size:
                failures.append(f"{path.name}: {width} x {height}, expected {size[0]} x {size[1]}")
            elif len(set(raw)) < 64:
                failures.append(f"{path.name}: hardly any content ({len(set(raw))} byte values)")
    for failure in failures:
        print(failure)
    print(f"{len(SCREENS) * len(SCALES)} pictures expected in {folder}, {len(failures)} at fault")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
