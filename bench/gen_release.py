#!/usr/bin/python3
"""Writes a reproducible release of 18 files (about 120 MB) for the payload benchmark: PE-like
program files, compressible text and JSON, incompressible media and the plug-in bundle tree,
plus the configuration text that lists them (the sample's, with this release's file list)."""

import os
import random
import sys

MB = 1024 * 1024


def pe_like(rng, size):
    """An MZ/PE header followed by code-like bytes: short instruction patterns with relative
    calls and jumps between them, the kind of content the x86 filters are made for."""
    out = bytearray(b"MZ\x90\x00" + bytes(56) + (0x80).to_bytes(4, "little"))
    out += bytes(0x80 - len(out)) + b"PE\x00\x00" + bytes(252)
    patterns = [b"\x48\x89\x5c\x24\x08", b"\x48\x83\xec\x28", b"\x8b\x05", b"\x48\x8d\x0d",
                b"\x33\xc0", b"\xc3", b"\x90\x90", b"\x0f\x1f\x44\x00\x00", b"\x48\x8b\xc8"]
    while len(out) < size:
        op = rng.random()
        if op < 0.15:
            out += b"\xe8" + rng.randrange(-(1 << 20), 1 << 20).to_bytes(4, "little", signed=True)
        elif op < 0.22:
            out += b"\xe9" + rng.randrange(-(1 << 16), 1 << 16).to_bytes(4, "little", signed=True)
        elif op < 0.30:
            out += rng.randbytes(4)
        else:
            out += rng.choice(patterns)
    return bytes(out[:size])


def text_like(rng, size, words):
    lines = []
    total = 0
    while total < size:
        line = " ".join(rng.choice(words) for _ in range(rng.randrange(6, 16))) + "\r\n"
        lines.append(line)
        total += len(line.encode("utf-8"))
    return "".join(lines).encode("utf-8")[:size]


def json_like(rng, size):
    parts = ["{\r\n  \"presets\": [\r\n"]
    total = len(parts[0])
    n = 0
    while total < size:
        item = ('    {"id": %d, "name": "preset-%d", "pitch": %.3f, "formant": %.3f, '
                '"mix": %.2f, "tags": ["voice", "studio", "live"]},\r\n'
                % (n, n, rng.uniform(-12, 12), rng.uniform(0.5, 2), rng.random()))
        parts.append(item)
        total += len(item)
        n += 1
    return "".join(parts).encode("ascii")[:size]


def wav_like(rng, size):
    import math
    header = b"RIFF" + (size - 8).to_bytes(4, "little") + b"WAVEfmt " + (16).to_bytes(4, "little")
    header += (1).to_bytes(2, "little") + (2).to_bytes(2, "little") + (48000).to_bytes(4, "little")
    header += (192000).to_bytes(4, "little") + (4).to_bytes(2, "little") + (16).to_bytes(2, "little")
    header += b"data" + (size - 44).to_bytes(4, "little")
    samples = bytearray()
    i = 0
    while len(samples) < size - 44:
        v = int(9000 * math.sin(i / 17.0) + rng.randrange(-600, 600))
        samples += v.to_bytes(2, "little", signed=True) * 2
        i += 1
    return header + bytes(samples[: size - 44])


def main():
    out = sys.argv[1]
    sample_config = sys.argv[2]
    rng = random.Random(20261220)
    words = ["变声", "声音", "混响", "均衡器", "升降调", "voice", "pitch", "formant", "studio",
             "live", "microphone", "插件", "presets", "latency", "buffer", "sample", "rate"]
    files = {
        "Lirvox.exe": lambda: pe_like(rng, 14 * MB),
        "LirvoxCore.dll": lambda: pe_like(rng, 9 * MB),
        "LirvoxAudio.dll": lambda: pe_like(rng, 7 * MB),
        "DSP\\models\\pitch-large.bin": lambda: rng.randbytes(26 * MB),
        "DSP\\models\\formant.bin": lambda: rng.randbytes(9 * MB),
        "DSP\\impulses\\hall.wav": lambda: wav_like(rng, 12 * MB),
        "DSP\\presets\\factory.json": lambda: json_like(rng, 6 * MB),
        "media\\intro.mp4": lambda: rng.randbytes(16 * MB),
        "docs\\使用说明.txt": lambda: text_like(rng, 3 * MB, words),
        "docs\\CHANGELOG.txt": lambda: text_like(rng, 2 * MB, words),
        "lang\\zh-CN.ini": lambda: text_like(rng, 600 * 1024, words),
        "lang\\en-US.ini": lambda: text_like(rng, 600 * 1024, words),
        "logs\\diagnostics.xml": lambda: text_like(rng, 4 * MB, ["<entry>", "</entry>", "<t>", "</t>"] + words),
        "ZV VST\\Lirvox.vst3\\Contents\\x86_64-win\\Lirvox.vst3": lambda: pe_like(rng, 8 * MB),
        "ZV VST\\Lirvox.vst3\\Contents\\Resources\\moduleinfo.json": lambda: json_like(rng, 64 * 1024),
        "ZV VST\\Lirvox.vst3\\Contents\\Resources\\Snapshots\\Lirvox_snapshot.png": lambda: rng.randbytes(900 * 1024),
        "ZV VST\\Lirvox.vst3\\desktop.ini": lambda: b"[.ShellClassInfo]\r\nIconResource=Plugin.ico,0\r\n",
        "ZV VST\\Lirvox.vst3\\Plugin.ico": lambda: rng.randbytes(48 * 1024),
    }
    for name, make in files.items():
        path = os.path.join(out, *name.split("\\"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as handle:
            handle.write(make())

    with open(sample_config, encoding="utf-8-sig") as handle:
        lines = handle.read().splitlines()
    listed = ",".join(files)
    lines = [("files=" + listed) if line.startswith("files=") else line for line in lines]
    with open(os.path.join(os.path.dirname(out.rstrip("/")), "config.txt"), "w", encoding="utf-8") as handle:
        handle.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
