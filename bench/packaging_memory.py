#!/usr/bin/python3
"""Peak memory and time of the packaging tool on a large incompressible release (the payload is
as large as the release), this checkout's tool against main's, interleaved in rounds.

    python3 bench/packaging_memory.py [--sign] [MEGABYTES [ROUNDS]]   # after the project was built

Each run is one whole process tree under GNU time; its peak is the largest resident set of any
process in it (the tool, 7zz, windres, the linker, osslsigncode). --sign signs both executables
with a throw-away identity (tests/packaging/make_signing_identity.sh). Not a test."""

import os
import random
import re
import subprocess
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(REPO, "build", "bench", "packaging-memory")
PIECE = 16 << 20


def make_release(megabytes):
    release = os.path.join(OUT, f"release-{megabytes}")
    names = ["Lirvox.exe"] + [f"data\\part{n:03d}.bin" for n in range(megabytes * (1 << 20) // PIECE)]
    if not os.path.isdir(release):
        os.makedirs(os.path.join(release, "data"))
        with open(os.path.join(REPO, "build", "examples", "Lirvox.exe"), "rb") as source:
            program = source.read()
        for name in names:
            with open(os.path.join(release, *name.split("\\")), "wb") as handle:
                handle.write(program if name == "Lirvox.exe" else
                             random.Random(name).randbytes(PIECE))
    with open(os.path.join(REPO, "examples", "sample", "config.txt"), encoding="utf-8") as handle:
        lines = handle.read().splitlines()
    config = os.path.join(OUT, f"config-{megabytes}.txt")
    with open(config, "w", encoding="utf-8") as handle:
        handle.write("\n".join("files=" + ",".join(names) if line.startswith("files=") else line
                               for line in lines) + "\n")
    return release, config


def main_tool():
    folder = os.path.join(OUT, "main-tool")
    subprocess.run(["rm", "-rf", folder], check=True)
    os.makedirs(folder)
    archive = subprocess.run(["git", "-C", REPO, "archive", "main", "packaging"], check=True,
                             capture_output=True).stdout
    subprocess.run(["tar", "-x", "-C", folder], input=archive, check=True)
    return os.path.join(folder, "packaging", "zvpack")


def make_identity():
    folder = os.path.join(OUT, "identity")
    subprocess.run(["rm", "-rf", folder], check=True)
    os.makedirs(folder)
    subprocess.run(["bash", os.path.join(REPO, "tests", "packaging", "make_signing_identity.sh"),
                    folder], check=True, capture_output=True)
    return ["--sign-cert", os.path.join(folder, "codesign.pem"),
            "--sign-key", os.path.join(folder, "codesign.key")]


def run(tool, release, config, output, extra):
    pictures = os.path.join(REPO, "examples", "sample", "pictures")
    command = ["/usr/bin/time", "-f", "%M %e", "/usr/bin/python3", tool, "--release", release,
               "--config", config, "--welcome", f"{pictures}/welcome.png",
               "--slide1", f"{pictures}/slide1.png", "--slide2", f"{pictures}/slide2.png",
               "--icon", f"{pictures}/icon.ico", "--output", output,
               "--toolchain", os.path.join(REPO, "build", "packaging", "toolchain.json"), *extra]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit(f"{tool} failed:\n{result.stderr}")
    peak_kib, seconds = result.stderr.strip().splitlines()[-1].split()
    # The summary's time line: "time  checking 0.0 s, archiving 61.2 s, ...; total 80.4 s"
    timing = next(line for line in result.stdout.splitlines() if line.lstrip().startswith("time "))
    signing = sum(float(t) for t in re.findall(r"signing \w+ ([\d.]+) s", timing))
    return int(peak_kib) * 1024, float(seconds), os.path.getsize(output), signing


def main():
    arguments = [a for a in sys.argv[1:] if a != "--sign"]
    megabytes = int(arguments[0]) if arguments else 200
    rounds = int(arguments[1]) if len(arguments) > 1 else 2
    os.makedirs(OUT, exist_ok=True)
    release, config = make_release(megabytes)
    extra = make_identity() if "--sign" in sys.argv[1:] else []
    tools = {"main": main_tool(), "this": os.path.join(REPO, "packaging", "zvpack")}
    rows = {name: [] for name in tools}
    for _ in range(rounds):
        for name, tool in tools.items():
            output = os.path.join(OUT, f"{name}.exe")
            rows[name].append(run(tool, release, config, output, extra))
            os.remove(output)
    print(f"release: {megabytes} MiB of incompressible files; {rounds} interleaved rounds"
          f"{'; signed' if extra else ''}")
    print(f"{'tool':6} {'installer MB':>12} {'peak MB':>8} {'peak/installer':>14} {'seconds':>8}"
          f" {'signing s':>9}  (seconds: median of the rounds)")
    for name, runs in rows.items():
        peak = max(r[0] for r in runs)
        size = runs[-1][2]
        seconds = sorted(r[1] for r in runs)[len(runs) // 2]
        signing = sorted(r[3] for r in runs)[len(runs) // 2]
        print(f"{name:6} {size / 1e6:12.1f} {peak / 1e6:8.1f} {peak / size:14.2f} {seconds:8.1f}"
              f" {signing:9.1f}")


if __name__ == "__main__":
    main()
