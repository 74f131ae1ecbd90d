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
           "finish-0000ms", "finish-0300ms", "finish-0450ms", "finish-2000ms", "finish-hover",
           "license-top", "license-scrolled", "license-scrolled-dragging"]
# Drawn with the options panel open: 130 DIPs taller.
PANEL_SCREENS = ["options-panel", "options-panel-focused-long-path"]
# The sample's content is 420 x 400 DIPs, plus the 10-DIP shadow margin on each side.
SCALES = {"1x": (440, 420), "1.5x": (660, 630)}
PANEL_SCALES = {"1x": (440, 550), "1.5x": (660, 825)}
# The uninstaller's screens in its 540 x 400 window.
UNINSTALL_SCREENS = ["uninstall-feedback", "uninstall-feedback-filled", "uninstall-editor-empty",
                     "uninstall-editor-text", "uninstall-editor-selection",
                     "uninstall-editor-error", "uninstall-retention", "uninstall-progress-0006",
                     "uninstall-progress-1000", "uninstall-done-0250ms", "uninstall-done-0450ms",
                     "uninstall-done-0600ms"]
UNINSTALL_SCALES = {"1x": (560, 420), "1.5x": (840, 630)}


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
    expected = [(screen, SCALES) for screen in SCREENS] + \
        [(screen, PANEL_SCALES) for screen in PANEL_SCREENS] + \
        [(screen, UNINSTALL_SCALES) for screen in UNINSTALL_SCREENS]
    for screen, scales in expected:
        for scale, size in scales.items():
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
    print(f"{len(expected) * len(SCALES)} pictures expected in {folder}, {len(failures)} at fault")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
