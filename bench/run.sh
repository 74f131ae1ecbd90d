#!/usr/bin/env bash
# The payload benchmark: in one interleaved pass per release and CPU setting, the installer's
# payload job (payload_bench.exe, the whole process), 7-Zip's Windows program (`7za.exe x`, from
# the npm package 7zip-bin) on the same decrypted archive, and a solid-LZMA installer made by
# makensis from the same files (`/S`), all under one warm Wine prefix of the benchmark's own;
# restricted to 1, 2 and 4 CPUs and unpinned; on the generated release of about 123 MB and on a
# 1.1 GB one, or on one of about 1 GB dominated by five model files.
# Usage: bash bench/run.sh [BUILD_DIR]
#   VARIANTS="big huge"  releases to run (also: models, sample)
#   ROUNDS=5             interleaved rounds per pass
#   CORES="1 2 4 all"    one pass per entry: N CPUs from PIN on (taskset), or all of them
#   PIN=5                the first CPU of the pinned passes
#   NSIS=1               0 leaves out the comparison installer (it takes ~6x as long as 7za)
#                        and the one-solid-archive size reference (7zz needs minutes and GBs)
#   ALSO=                a second payload_bench.exe of the same release (another build of the
#                        job, e.g. other compiler flags), run beside the first (one variant only)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
VARIANTS=${VARIANTS:-"big huge"}
ROUNDS=${ROUNDS:-5}
PIN=${PIN:-5}
CORES=${CORES:-"1 2 4 all"}
NSIS=${NSIS:-1}
ALSO=${ALSO:-}
python=/usr/bin/python3

# What the benchmark needs beyond the project's own build dependencies.
missing=
[ "$NSIS" = 0 ] || command -v makensis >/dev/null || missing="$missing nsis"
[ -x /usr/bin/time ] || missing="$missing time"
$python -c 'import numpy' 2>/dev/null || missing="$missing python3-numpy"
if [ -n "$missing" ]; then apt-get install -y $missing >/dev/null; fi

targets=bench_hold_desktop
for v in $VARIANTS; do targets="$targets payload_bench_$v"; done
cmake --build "$build" --target $targets

tools="$build/bench/tools"
sevenza="$tools/package/win/x64/7za.exe"
if [ ! -f "$sevenza" ]; then
  mkdir -p "$tools"
  (cd "$tools" && npm pack --silent 7zip-bin@5.2.0 >/dev/null && tar xzf 7zip-bin-5.2.0.tgz)
fi

prefix="$build/bench/wine/prefix"
bash "$root/tests/harness/prepare-prefix.sh" "$prefix"
. "$root/tests/harness/wine-env.sh" "$prefix"
. "$root/tests/harness/display.sh"
zv_ensure_display "$build/bench/xvfb"
drive_c="$prefix/drive_c"
work="$drive_c/zvbench"
hold=
stop_wine() {
  if [ -n "$hold" ]; then kill "$hold" 2>/dev/null || true; wait "$hold" 2>/dev/null || true; hold=; fi
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
cleanup() {
  stop_wine
  rm -rf "$work"
  if [ -f "$build/bench/xvfb/pid" ]; then kill "$(cat "$build/bench/xvfb/pid")" 2>/dev/null || true; fi
}
trap cleanup EXIT
# start_wine [CPU]: a persistent wineserver (on CPU if given) with the desktop held up.
start_wine() {
  local pin=()
  [ -n "${1:-}" ] && pin=(taskset -c "$1")
  stop_wine
  zv_run_detached "${pin[@]}" wineserver -p </dev/null >/dev/null 2>&1
  zv_spawn "${pin[@]}" wine "$build/bench/hold_desktop.exe" </dev/null >/dev/null 2>&1
  hold=$!
  sleep 2
}

release_of() { if [ "$1" = sample ]; then echo "$build/sample/release"; else echo "$build/bench/$1/release"; fi; }

echo "# $(date -u +%FT%TZ), $(nproc) cores, $(wine --version), $( [ "$NSIS" = 0 ] || makensis -VERSION),"\
  "load $(cut -d' ' -f1-3 /proc/loadavg), 7za.exe $(wine "$sevenza" 2>/dev/null | sed -n 's/^7-Zip (a) \([^ ]*\).*/\1/p'), $(7zz | sed -n 's/^7-Zip (z) \([^ ]*\).*/7zz \1/p')"
for v in $VARIANTS; do
  release=$(release_of "$v")
  dir="$build/bench/$v"
  # The comparison installer and one solid LZMA2 archive of the same files, made once per release.
  if [ "$NSIS" != 0 ] && { [ ! "$dir/peer-setup.exe" -nt "$release" ] || [ "$root/bench/peer-installer.nsi" -nt "$dir/peer-setup.exe" ]; }; then
    echo "== $v: building the comparison installer (makensis, one thread: minutes for the large release)"
    makensis -V2 "-DRELEASE=$release" "-DOUTPUT=$dir/peer-setup.exe.part" "$root/bench/peer-installer.nsi"
    mv "$dir/peer-setup.exe.part" "$dir/peer-setup.exe"
  fi
  if [ "$NSIS" != 0 ] && [ ! "$dir/solid-lzma2.7z" -nt "$release" ]; then
    rm -f "$dir/solid-lzma2.7z.part"
    (cd "$release" && 7zz a -t7z -mx=9 -ms=on -mf=off -mhe=off -bd -bb0 -y -spd "$dir/solid-lzma2.7z.part" . >/dev/null)
    mv "$dir/solid-lzma2.7z.part" "$dir/solid-lzma2.7z"
  fi

  start_wine
  rm -rf "$work"; mkdir -p "$work"
  archive="$work/archive-$v.7z"
  echo
  echo "== $v release: $(find "$release" -type f | wc -l) files, $(du -sb "$release" | awk '{printf "%.1f MiB", $1 / 1048576}')"
  wine "$dir/payload_bench.exe" --export "C:\\zvbench\\archive-$v.7z" | sed 's/^/  /'
  ours=$(stat -c %s "$archive"); solid=$(stat -c %s "$dir/solid-lzma2.7z" 2>/dev/null || echo 0)
  awk -v a="$ours" -v b="$solid" -v n="$(stat -c %s "$dir/peer-setup.exe" 2>/dev/null || echo 0)" 'BEGIN {
    printf "  archive size: ours %d bytes", a
    if (b > 0) printf ", one solid LZMA2 archive at the same level %d bytes (%+.2f %%)", b, 100 * (a - b) / b
    if (n > 0) printf ", comparison installer %d bytes", n
    printf "\n" }'

  commands="$work/commands.tsv"
  outputs="7za ours"
  {
    printf '%s\t%s\t%s\n' "7za.exe x" "$work/7za" "wine '$sevenza' x -y -bso0 -bsp0 '-oC:\\zvbench\\7za' '$archive'"
    if [ "$NSIS" != 0 ]; then
      outputs="$outputs nsis"
      printf '%s\t%s\t%s\n' "comparison installer /S" "$work/nsis" "wine '$dir/peer-setup.exe' /S '/D=C:\\zvbench\\nsis'"
    fi
    printf '%s\t%s\t%s\n' "payload job" "$work/ours" "wine '$dir/payload_bench.exe' 'C:\\zvbench\\ours'"
    if [ -n "$ALSO" ]; then
      outputs="$outputs also"
      printf '%s\t%s\t%s\n' "payload job, $ALSO" "$work/also" "wine '$ALSO' 'C:\\zvbench\\also'"
    fi
  } >"$commands"
  for cores in $CORES; do
    cpu=; [ "$cores" != all ] && cpu=$PIN-$((PIN + cores - 1))
    echo; echo "load before the pass: $(cut -d' ' -f1-3 /proc/loadavg)"
    start_wine "$cpu"
    $python "$root/bench/interleave.py" "$commands" "$ROUNDS" "$v release" "$cpu"
    # Once more, untimed: the committed private memory as the process's address space shows it,
    # sampled while the job runs (Wine's own peak private bytes leave out part of it).
    rm -rf "$work/ours"
    ${cpu:+taskset -c "$cpu"} wine "$dir/payload_bench.exe" 'C:\zvbench\ours' --sample-memory | tr -d '\r' | tr ' ' '\n' \
      | sed -n 's/^sampled_private_mib=\(.*\)/payload job: peak committed private memory, sampled every 2 ms: \1 MiB/p'
    for out in $outputs; do
      diff -r -x uninstall-peer.exe "$release" "$work/$out" >/dev/null || { echo "$out: files differ from the release" >&2; exit 1; }
    done
  done
  stop_wine
  rm -rf "$work"
done
