#!/usr/bin/python3
"""Writes a reproducible release for the payload benchmark, plus the configuration text that lists
its files (the sample's, with this release's file list).

    gen_release.py OUT_RELEASE SAMPLE_CONFIG [SCALE | models]

SCALE: 18 files, PE-like program files, compressible text and JSON, incompressible media, a WAV and
the plug-in bundle tree; SCALE multiplies every size (1: about 123 MB; 9: about 1.1 GB).
models: about 2,000 small files (text, JSON, small DLLs) in a folder tree and five model files
of 105-377 MB whose bytes compress as float weights do (about 960 MiB in all).
Each file is generated from its own seed, so a file's bytes depend only on its name, the variant
and the seed, never on the order."""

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


def float16_bits(values):
    """float32 values as float16 bit patterns: truncated, tiny values flushed to zero (numpy's own
    conversion is several times slower)."""
    bits = values.view(np.uint32)
    exponent = ((bits >> 23) & 0xFF).astype(np.int32) - 112
    half = ((bits >> 16) & 0x8000) | (np.clip(exponent, 0, 30).astype(np.uint32) << 10) | ((bits >> 13) & 0x3FF)
    return np.where(exponent > 0, half, 0).astype("<u2")


def tensor(rng, kind, size, spread):
    """`size` bytes of a tensor: normal weights of deviation `spread` as float16, float32 or
    bfloat16, int8 blocks of 32 values with a float16 scale each, or a norm's weights close to one."""
    if kind == "f32":
        return (rng.standard_normal(size // 4, dtype=np.float32) * spread).astype("<f4").tobytes()
    if kind == "bf16":
        bits = (rng.standard_normal(size // 2, dtype=np.float32) * spread).view(np.uint32)
        return (bits >> 16).astype("<u2").tobytes()
    if kind == "norm":
        return float16_bits(1 + rng.standard_normal(size // 2, dtype=np.float32) * spread).tobytes()
    if kind == "q8":
        blocks = size // 34
        out = np.empty((blocks, 34), dtype=np.uint8)
        scales = np.abs(rng.standard_normal(blocks, dtype=np.float32)) * spread / 40 + 1e-4
        out[:, :2] = float16_bits(scales).view(np.uint8).reshape(blocks, 2)
        values = np.rint(rng.standard_normal((blocks, 32), dtype=np.float32) * 36)
        out[:, 2:] = np.clip(values, -127, 127).astype(np.int8).view(np.uint8)
        return out.tobytes()
    return float16_bits(rng.standard_normal(size // 2, dtype=np.float32) * spread).tobytes()


def model_like(rng, size, mix):
    """A weights file of `size` bytes: a JSON header naming its tensors (8-byte length first), then
    tensors of 1-32 MiB whose kinds are drawn with the weights of `mix`, each followed by a small
    norm. Yields the pieces so that no file is held whole."""
    kinds, weights = list(mix), np.array(list(mix.values()), dtype=float)
    plan, left = [], size - 64 * 1024
    while left > 0:
        length = min(left, int(rng.choice([1, 2, 4, 8, 16, 32])) * MB - 4096)
        plan.append((kinds[rng.choice(len(kinds), p=weights / weights.sum())], length))
        plan.append(("norm", min(left - length, 4096)))
        left -= length + plan[-1][1]
    header, at = [], 0
    for n, (kind, length) in enumerate(plan):
        header.append('"layers.%d.weight":{"dtype":"%s","offsets":[%d,%d]}' % (n, kind, at, at + length))
        at += length
    text = ("{" + ",".join(header) + "}").encode("ascii")
    text = text[: 64 * 1024 - 8].ljust(64 * 1024 - 8, b" ")
    yield len(text).to_bytes(8, "little") + text
    # Made in slabs (a multiple of every element's size) that reuse the same memory: fresh pages
    # for each whole tensor cost more than the numbers.
    slab = 34 * 32 * 1024
    for kind, length in plan:
        spread = rng.uniform(0.01, 0.06)
        for at in range(0, length, slab):
            piece = tensor(rng, kind, min(slab, length - at), spread)
            yield piece + bytes(min(slab, length - at) - len(piece))


def models_release():
    """The small files' names, kinds and sizes come from one seed of their own; their bytes, as
    every file's, from the file's name."""
    words = ["变声", "声音", "混响", "模型", "推理", "voice", "pitch", "formant", "model", "tensor",
             "layer", "插件", "presets", "latency", "buffer", "sample", "rate"]
    layout = np.random.default_rng([SEED, zlib.crc32(b"models")])
    files = {
        "Lirvox.exe": lambda r: pe_like(r, 9 * MB),
        "LirvoxCore.dll": lambda r: pe_like(r, 5 * MB),
        "models\\voice-large.safetensors": lambda r: model_like(r, 377_000_000, {"f16": 0.9, "q8": 0.1}),
        "models\\vocoder.bin": lambda r: model_like(r, 200_000_000, {"f32": 0.8, "f16": 0.2}),
        "models\\encoder-bf16.safetensors": lambda r: model_like(r, 150_000_000, {"bf16": 0.6, "f16": 0.4}),
        "models\\pitch-q8.gguf": lambda r: model_like(r, 125_000_000, {"q8": 0.5, "f16": 0.5}),
        "models\\denoise.onnx": lambda r: model_like(r, 105_000_000, {"f32": 0.6, "bf16": 0.4}),
    }
    folders = ["plugins\\%s" % p for p in ("reverb", "chorus", "eq", "pitch", "robot", "radio")]
    folders += ["presets\\%s" % p for p in ("studio", "live", "game", "podcast", "cartoon")]
    folders += ["locales\\%s" % p for p in ("zh-CN", "zh-TW", "en-US", "ja-JP", "ko-KR", "de-DE")]
    folders += ["resources\\skins\\%s" % p for p in ("dark", "light", "violet")] + ["docs", "models\\configs"]
    makers = {
        "dll": lambda size: lambda r: pe_like(r, size),
        "json": lambda size: lambda r: json_like(r, size),
        "txt": lambda size: lambda r: text_like(r, size, words),
        "xml": lambda size: lambda r: text_like(r, size, ["<item>", "</item>", "<v>", "</v>"] + words),
    }
    for n in range(2013):
        kind = ["dll", "json", "txt", "xml"][layout.choice(4, p=[0.15, 0.35, 0.3, 0.2])]
        median = 48 * 1024 if kind == "dll" else 8 * 1024
        size = int(np.clip(layout.lognormal(np.log(median), 1.0), 2048, 400 * 1024))
        folder = folders[layout.integers(len(folders))]
        files["%s\\%s-%04d.%s" % (folder, kind, n, kind)] = makers[kind](size)
    return files


def main():
    out = sys.argv[1]
    sample_config = sys.argv[2]
    variant = sys.argv[3] if len(sys.argv) > 3 else "1"
    files = models_release() if variant == "models" else release(float(variant))
    tag = 0 if variant == "models" else int(float(variant) * 1000)
    for name, make in files.items():
        rng = np.random.default_rng([SEED, zlib.crc32(name.encode("utf-8")), tag])
        path = os.path.join(out, *name.split("\\"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = make(rng)
        with open(path, "wb") as handle:
            for piece in [data] if isinstance(data, bytes) else data:
                handle.write(piece)

    with open(sample_config, encoding="utf-8-sig") as handle:
        lines = handle.read().splitlines()
    listed = ",".join(files)
    lines = [("files=" + listed) if line.startswith("files=") else line for line in lines]
    with open(os.path.join(os.path.dirname(out.rstrip("/")), "config.txt"), "w", encoding="utf-8") as handle:
        handle.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
