#!/usr/bin/env python3
"""Checks the page tool's pictures: every screen at both scales, the surface's pixel size, real
content (a blank or one-colour picture fails), and pixels that the pages' geometry fixes: the
install button's fill, the title's ink in its band and where the progress fill ends."""
import struct
import sys
import zlib
from pathlib import Path

SCREENS = ["welcome", "welcome-no-slogan", "welcome-not-agreed", "welcome-notice",
           "welcome-hover", "progress-01-preparing", "progress-30-unpacking",
           "progress-50-crossfade", "progress-75-slide2", "progress-98-finishing",
           "finish-0000ms", "finish-0300ms", "finish-0450ms", "finish-2000ms", "finish-hover",
           "finish-plugin-per-user",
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
                     "uninstall-done-0600ms", "uninstall-done-plugin-kept"]
UNINSTALL_SCALES = {"1x": (560, 420), "1.5x": (840, 630)}


def read_png(path):
    """Width, height and the decompressed scanlines (each led by its filter byte) of an 8-bit RGBA
    PNG file, as the page tool writes them."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, width, height, kind_of_pixel, idat = 8, 0, 0, None, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
            kind_of_pixel = (body[8], body[9], body[12])  # bit depth, colour type, interlace
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if kind_of_pixel != (8, 6, 0):
        raise ValueError(f"not 8-bit RGBA without interlace: {kind_of_pixel}")
    return width, height, zlib.decompress(idat)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height, bpp=4):
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = previous[x]
            c = previous[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                line[x] = (line[x] + paeth(a, b, c)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return rows


class Picture:
    """Pixels by content DIP: surface pixel = 10 + DIP x scale, as the frame maps them."""

    def __init__(self, rows, scale):
        self.rows, self.scale = rows, scale

    def at(self, x, y):
        px, py = int(10 + x * self.scale), int(10 + y * self.scale)
        return tuple(self.rows[py][px * 4:px * 4 + 4])

    def darkest_green(self, left, top, right, bottom):
        return min(self.at(left + (right - left) * i / 40, top + (bottom - top) * j / 40)[1]
                   for i in range(41) for j in range(41))


# The sample's card: 420 x 400 DIPs, primary #7C3AED, secondary #F6C84A.
W, H = 420, 400
CX = W / 2


def install_button_fill(picture, enabled):
    # Left of the label, near the gradient's primary end (the button is {90, 266, 330, 310}).
    r, g, b, a = picture.at(100, 288)
    if a != 255:
        return f"install button not opaque at (100, 288): {a}"
    if enabled and not (b > 200 and g < 120 and r < 170):
        return f"install button not primary at (100, 288): {(r, g, b)}"
    if not enabled and not (g > 195 and abs(r - g) < 20 and abs(b - g) < 20):
        return f"disabled install button not grey at (100, 288): {(r, g, b)}"
    return None


def title_ink(picture, top, bottom):
    # The title's dark ink (49, 46, 58) in the middle of its band; the card around it is light.
    if picture.darkest_green(CX - 30, top, CX + 30, bottom) > 100:
        return f"no title ink in the band {top}-{bottom}"
    if picture.darkest_green(CX - 30, bottom + 4, CX + 30, bottom + 8) < 150:
        return f"ink below the title band {top}-{bottom}"
    return None


def progress_fill_end(picture, shown):
    # The bar runs along y H - 86 to H - 82; the fill ends at shown x W, the faint track goes on.
    end, y = shown * W, H - 84
    inside, outside = picture.at(end - 6, y), picture.at(end + 6, y) if end + 6 < W else None
    if min(inside[:3]) > 200:
        return f"progress fill missing before its end {end:.1f}: {inside}"
    if outside and min(outside[:3]) < 215:
        return f"progress fill beyond its end {end:.1f}: {outside}"
    return None


def plugin_line(picture, shown):
    # "VST3 插件已安装到当前用户目录" in its muted ink below the title, only for a copy in the
    # user's own folder; otherwise the band holds at most a light bubble.
    darkest = picture.darkest_green(150, 221, 270, 236)
    if shown and darkest > 160:
        return f"no plug-in line below the title (darkest green {darkest})"
    if not shown and darkest < 200:
        return f"ink where only the plug-in line may be (darkest green {darkest})"
    return None


# Screen: what its geometry fixes.
GEOMETRY = {
    "welcome": [lambda p: install_button_fill(p, True), lambda p: title_ink(p, 190, 228)],
    "welcome-not-agreed": [lambda p: install_button_fill(p, False)],
    "progress-30-unpacking": [lambda p: progress_fill_end(p, 0.30), lambda p: title_ink(p, 214, 252)],
    "progress-75-slide2": [lambda p: progress_fill_end(p, 0.75), lambda p: title_ink(p, 214, 252)],
    "progress-98-finishing": [lambda p: progress_fill_end(p, 0.98)],
    "finish-2000ms": [lambda p: plugin_line(p, False)],
    "finish-plugin-per-user": [lambda p: plugin_line(p, True)],
}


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
            values = len(set(raw))
            if (width, height) != size:
                failures.append(f"{path.name}: {width} x {height}, expected {size[0]} x {size[1]}")
                continue
            if values < 64:
                failures.append(f"{path.name}: hardly any content ({values} byte values)")
            checks = GEOMETRY.get(screen, [])
            picture = Picture(unfilter(raw, width, height), float(scale[:-1])) if checks else None
            for check in checks:
                fault = check(picture)
                if fault:
                    failures.append(f"{path.name}: {fault}")
    for failure in failures:
        print(failure)
    print(f"{len(expected) * len(SCALES)} pictures expected in {folder}, {len(failures)} at fault")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
