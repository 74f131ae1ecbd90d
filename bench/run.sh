#!/usr/bin/env bash
# The payload benchmark: the installer's payload job (decrypt + unpack + write) on a generated
# release of about 120 MB and on the 18-file sample, and the same archives extracted by 7-Zip's
# own Windows program (7za.exe from the npm package 7zip-bin) under the same Wine prefix.
# Usage: bash bench/run.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target payload_bench_big payload_bench_sample

tools="$build/bench/tools"
if [ ! -f "$tools/package/win/x64/7za.exe" ]; then
  mkdir -p "$tools"
  (cd "$tools" && npm pack --silent 7zip-bin@5.2.0 >/dev/null && tar xzf 7zip-bin-5.2.0.tgz)
fi

prefix="$build/wine/prefix"
bash "$root/tests/harness/prepare-prefix.sh" "$prefix"
. "$root/tests/harness/wine-env.sh" "$prefix"
. "$root/tests/harness/display.sh"
zv_ensure_display "$build/wine/xvfb"
zv_run_detached wineserver -p </dev/null >/dev/null 2>&1 || true
drive_c="$prefix/drive_c"

for name in big sample; do
  echo "== $name release"
  rm -rf "$drive_c/zvbench"
  mkdir -p "$drive_c/zvbench"
  # A warm-up run brings the programs and the payload into the page cache.
  wine "$build/bench/$name/payload_bench.exe" 'C:\zvbench\warm' 'C:\zvbench\archive.7z' >/dev/null
  rm -rf "$drive_c/zvbench/warm"
  /usr/bin/time -f "  (wall %e s, max RSS %M KiB)" \
    wine "$build/bench/$name/payload_bench.exe" 'C:\zvbench\ours' 2>&1 | sed 's/^/  /'
  sync
  start=$(date +%s.%N)
  /usr/bin/time -f "  7za.exe x: wall %e s, max RSS %M KiB" \
    wine "$tools/package/win/x64/7za.exe" x -y -bso0 -bsp0 'C:\zvbench\archive.7z' \
    '-oC:\zvbench\7za' 2>&1 | grep 7za
  end=$(date +%s.%N)
  mib=$(du -sm "$drive_c/zvbench/7za" | cut -f1)
  awk -v m="$mib" -v a="$start" -v b="$end" 'BEGIN { printf "  7za.exe x: %.0f MiB/s of files written\n", m / (b - a) }'
done
rm -rf "$drive_c/zvbench"
