#!/usr/bin/python3
"""Runs several extraction commands in interleaved rounds (A B C A B C ...), each into a fresh
empty folder that is deleted outside the timed part, and prints their times as ratios to the
first command of the same round. Each run is one whole process; its wall time is taken around
the process, its largest resident set and its CPU time (user and kernel, the process and its
children) by GNU time. The CPU time is the steadier figure on a shared machine: time the run
waited for a CPU that other work held does not count. A command that prints a line of key=value
pairs (the payload benchmark does) has those values collected too.

    interleave.py COMMANDS ROUNDS TITLE [CPU]

COMMANDS: a file of one command a line, "name<TAB>output folder (Unix path)<TAB>command" (the command split
like a shell). With CPU, every run is pinned to that CPU (the caller pins the wineserver).
After the last round each output folder is left for the caller to check."""

import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def parse_values(text):
    values = {}
    for line in text.splitlines():
        pairs = [p.split("=", 1) for p in line.split() if "=" in p]
        if pairs and len(pairs) == len(line.split()):
            values.update(pairs)
    return values


def run_once(command, cpu):
    with tempfile.NamedTemporaryFile("r", suffix=".time") as timing:
        wrapped = ["/usr/bin/time", "-f", "%M %U %S", "-o", timing.name] + command
        if cpu is not None:
            wrapped = ["taskset", "-c", str(cpu)] + wrapped
        start = time.monotonic()
        result = subprocess.run(wrapped, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        seconds = time.monotonic() - start
        measured = timing.read().split()
    if result.returncode != 0:
        raise SystemExit(f"failed ({result.returncode}): {shlex.join(command)}\n"
                         + result.stdout.decode("utf-8", "replace"))
    rss, cpu_seconds = int(measured[-3]), float(measured[-2]) + float(measured[-1])
    return seconds, rss, parse_values(result.stdout.decode("utf-8", "replace")), cpu_seconds


STAGES = ("read", "decrypt", "decode", "bcj2", "crc", "write", "files", "wait")


def print_stages(name, reported):
    """The job's own time counters (summed over its workers), medians of the rounds."""
    if "stage_decode_s" not in reported[0]:
        return
    median = lambda key: statistics.median(float(v[key]) for v in reported)
    parts = []
    for stage in STAGES:
        seconds, mib = median(f"stage_{stage}_s"), median(f"stage_{stage}_mib")
        rate = f", {mib / seconds:.0f} MiB/s" if seconds > 0.001 and mib > 0 else ""
        parts.append(f"{stage} {seconds:.2f} s{rate}")
    counted = sum(median(f"stage_{stage}_s") for stage in STAGES)
    workers = int(reported[-1]["workers"])
    print(f"{name} stages (median s, all workers): " + "; ".join(parts)
          + f"; counted {counted:.2f} s of {median('job_s') * workers:.2f} s (job × {workers} workers);"
          f" process CPU user {median('cpu_user_s'):.2f} s, kernel {median('cpu_kernel_s'):.2f} s")


def prepare(folder):
    shutil.rmtree(folder, ignore_errors=True)
    subprocess.run(["sync"])  # the previous run's writes do not spill into this one's time


def main():
    commands, rounds, title = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    cpu = sys.argv[4] if len(sys.argv) > 4 and sys.argv[4] else None
    peers = []
    with open(commands, encoding="utf-8") as handle:
        for line in handle:
            if line.strip():
                name, folder, command = line.rstrip("\n").split("\t")
                peers.append((name, folder, shlex.split(command)))
    # One warm-up run each brings programs and inputs into the page cache.
    for _, folder, command in peers:
        prepare(folder)
        run_once(command, cpu)
    results = {name: [] for name, _, _ in peers}
    for _ in range(rounds):
        for name, folder, command in peers:
            prepare(folder)
            results[name].append(run_once(command, cpu))

    reference = peers[0][0]
    print(f"\n{title}: {rounds} interleaved rounds, {'pinned to CPUs ' + cpu if cpu else 'unpinned'}")
    print(f"| command | time, ratio to {reference} (median, min–max of the rounds) | median s | max RSS MiB "
          f"| CPU time, ratio to {reference} (median) | CPU s |")
    print("|---|---|---|---|---|---|")
    for name, _, _ in peers:
        runs = results[name]
        ratios = [r[0] / ref[0] for r, ref in zip(runs, results[reference])]
        cpu_ratios = [r[3] / ref[3] for r, ref in zip(runs, results[reference]) if ref[3] > 0]
        cpu_ratio = f"{statistics.median(cpu_ratios):.2f}" if cpu_ratios else "-"
        print(f"| {name} | {statistics.median(ratios):.2f} ({min(ratios):.2f}–{max(ratios):.2f}) | "
              f"{statistics.median(r[0] for r in runs):.2f} | {max(r[1] for r in runs) / 1024:.0f} | "
              f"{cpu_ratio} | {statistics.median(r[3] for r in runs):.2f} |")
    for name, _, _ in peers:
        reported = [r[2] for r in results[name] if r[2]]
        if not reported:
            continue
        largest = lambda key: max(float(v[key]) for v in reported)
        print(f"{name}: peak working set {largest('peak_working_set_mib'):.1f} MiB, peak private bytes "
              f"{largest('peak_private_mib'):.1f} MiB (largest of the rounds), workers {reported[-1]['workers']}, "
              f"job inside the process {statistics.median(float(v['job_s']) for v in reported):.2f} s (median), "
              f"{reported[-1]['files']} files, {reported[-1]['written_mib']} MiB written")
        print_stages(name, reported)
    sys.stdout.flush()


if __name__ == "__main__":
    main()
