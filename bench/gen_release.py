#!/usr/bin/python3
"""Writes a reproducible release of 18 files for the payload benchmark: PE-like program files,
compressible text and JSON, incompressible media, a WAV and the plug-in bundle tree, plus the
configuration text that lists them (the sample's, with this release's file list).

    gen_release.py OUT_RELEASE SAMPLE_CONFIG [SCALE]

SCALE multiplies every size (1: about 123 MB; 9: about 1.1 GB). Each file is generated from its
own seed, so a file's bytes depend only on its name, the scale and the seed, never on the order."""

import os
import sys
import zlib

import numpy as np

MB = 1024 * 1024
SEED = 20261220


def tokens(rng, table, weights, size):
    """Concatenates tokens drawn from `table` (rows of byte values, -1 for a random byte, padded
    with -2 past the token's end) until `size` bytes: one boolean mask keeps the row order."""
    table = np.asarray(table, dtype=np.int16)
    lengths = (table != -2).sum(axis=1)
    mean = float(np.dot(weights, lengths))
    count = int(size / mean * 1.05) + 64
    rows = table[rng.choice(len(table), size=count, p=weights)]
    random = rng.integers(0, 256, size=rows.shape, dtype=np.int16)
    rows = np.where(rows == -1, random, rows)
    out = rows[rows != -2].astype(np.uint8).tobytes()
    while len(out) < size:
        out += tokens(rng, table, weights, size - len(out))
    return out[:size]


def pad(values, width=6):
    return list(values) + [-2] * (width - len(values))


def pe_like(rng, size):
    """An MZ/PE header followed by code-like bytes: short instruction patterns with relative
    calls and jumps between them, the kind of content the x86 filters are made for. Call targets
    stay within +-1 MiB and jumps within +-64 KiB, as in real code."""
    header = bytearray(b"MZ\x90\x00" + bytes(56) + (0x80).to_bytes(4, "little"))
    header += bytes(0x80 - len(header)) + b"PE\x00\x00" + bytes(252)
    patterns = [b"\x48\x89\x5c\x24\x08", b"\x48\x83\xec\x28", b"\x8b\x05", b"\x48\x8d\x0d",
                b"\x33\xc0", b"\xc3", b"\x90\x90", b"\x0f\x1f\x44\x00\x00", b"\x48\x8b\xc8"]
    # call rel32 (upper byte 0x00 or 0xFF), jmp rel32, four random bytes, then the patterns.
    table = [pad([0xE8, -1, -1, -1, -1]), pad([0xE9, -1, -1, -1, -1]), pad([-1, -1, -1, -1])]
    table += [pad(p) for p in patterns]
    weights = np.array([0.15, 0.07, 0.08] + [0.70 / len(patterns)] * len(patterns))
    body = np.frombuffer(tokens(rng, table, weights, size), dtype=np.uint8).copy()
    # Narrow the displacement of every call and jump to a near target.
    at = np.flatnonzero((body[:-4] == 0xE8) | (body[:-4] == 0xE9))
    sign = rng.integers(0, 2, size=at.size).astype(np.uint8) * 0xFF
    body[at + 4] = sign
    calls = body[at] == 0xE8
    body[at[calls] + 3] = (body[at[calls] + 3] & 0x0F) | (sign[calls] & 0xF0)
    body[at[~calls] + 3] = sign[~calls]
    return bytes(header) + body.tobytes()[: size - len(header)]


def text_like(rng, size, words):
    encoded = [w.encode("utf-8") for w in words]
    width = max(len(w) for w in encoded) + 2
    table = [pad(list(w) + [0x20], width) for w in encoded] + [pad([0x0D, 0x0A], width)]
    weights = np.array([10.0 / 11 / len(words)] * len(words) + [1.0 / 11])
    return tokens(rng, table, weights, size)


def json_like(rng, size):
    lines = []
    total = 20
    n = 0
    pitch = rng.uniform(-12, 12, size=size // 100 + 1)
    formant = rng.uniform(0.5, 2, size=size // 100 + 1)
    mix = rng.random(size=size // 100 + 1)
    while total < size:
        line = ('    {"id": %d, "name": "preset-%d", "pitch": %.3f, "formant": %.3f, '
                '"mix": %.2f, "tags": ["voice", "studio", "live"]},\r\n'
                % (n, n, pitch[n], formant[n], mix[n]))
        lines.append(line)
        total += len(line)
        n += 1
    return ('{\r\n  "presets": [\r\n' + "".join(lines)).encode("ascii")[:size]


def wav_like(rng, size):
    header = b"RIFF" + (size - 8).to_bytes(4, "little") + b"WAVEfmt " + (16).to_bytes(4, "little")
    header += (1).to_bytes(2, "little") + (2).to_bytes(2, "little") + (48000).to_bytes(4, "little")
    header += (192000).to_bytes(4, "little") + (4).to_bytes(2, "little") + (16).to_bytes(2, "little")
    header += b"data" + (size - 44).to_bytes(4, "little")
    frames = (size - 44) // 4 + 1
    v = (9000 * np.sin(np.arange(frames) / 17.0)).astype(np.int32) + rng.integers(-600, 600, frames)
    stereo = np.repeat(v.astype("<i2"), 2)
    return header + stereo.tobytes()[: size - 44]


def release(scale):
    words = ["变声", "声音", "混响", "均衡器", "升降调", "voice", "pitch", "formant", "studio",
             "live", "microphone", "插件", "presets", "latency", "buffer", "sample", "rate"]
    s = lambda n: int(n * scale)
    return {
        "Lirvox.exe": lambda r: pe_like(r, s(14 * MB)),
        "LirvoxCore.dll": lambda r: pe_like(r, s(9 * MB)),
        "LirvoxAudio.dll": lambda r: pe_like(r, s(7 * MB)),
        "DSP\\models\\pitch-large.bin": lambda r: r.bytes(s(26 * MB)),
        "DSP\\models\\formant.bin": lambda r: r.bytes(s(9 * MB)),
        "DSP\\impulses\\hall.wav": lambda r: wav_like(r, s(12 * MB)),
        "DSP\\presets\\factory.json": lambda r: json_like(r, s(6 * MB)),
        "media\\intro.mp4": lambda r: r.bytes(s(16 * MB)),
        "docs\\使用说明.txt": lambda r: text_like(r, s(3 * MB), words),
        "docs\\CHANGELOG.txt": lambda r: text_like(r, s(2 * MB), words),
        "lang\\zh-CN.ini": lambda r: text_like(r, s(600 * 1024), words),
        "lang\\en-US.ini": lambda r: text_like(r, s(600 * 1024), words),
        "logs\\diagnostics.xml": lambda r: text_like(r, s(4 * MB), ["<entry>", "</entry>", "<t>", "</t>"] + words),
        "ZV VST\\Lirvox.vst3\\Contents\\x86_64-win\\Lirvox.vst3": lambda r: pe_like(r, s(8 * MB)),
        "ZV VST\\Lirvox.vst3\\Contents\\Resources\\moduleinfo.json": lambda r: json_like(r, 64 * 1024),
        "ZV VST\\Lirvox.vst3\\Contents\\Resources\\Snapshots\\Lirvox_snapshot.png": lambda r: r.bytes(900 * 1024),
        "ZV VST\\Lirvox.vst3\\desktop.ini": lambda r: b"[.ShellClassInfo]\r\nIconResource=Plugin.ico,0\r\n",
        "ZV VST\\Lirvox.vst3\\Plugin.ico": lambda r: r.bytes(48 * 1024),
    }


def main():
    out = sys.argv[1]
    sample_config = sys.argv[2]
    scale = float(sys.argv[3]) if len(sys.argv) > 3 else 1.0
    files = release(scale)
    for name, make in files.items():
        rng = np.random.default_rng([SEED, zlib.crc32(name.encode("utf-8")), int(scale * 1000)])
        path = os.path.join(out, *name.split("\\"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as handle:
            handle.write(make(rng))

    with open(sample_config, encoding="utf-8-sig") as handle:
        lines = handle.read().splitlines()
    listed = ",".join(files)
    lines = [("files=" + listed) if line.startswith("files=") else line for line in lines]
    with open(os.path.join(os.path.dirname(out.rstrip("/")), "config.txt"), "w", encoding="utf-8") as handle:
        handle.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
