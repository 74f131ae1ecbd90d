#!/usr/bin/env bash
# Builds the sample installer (build/sample/LirvoxSetup.exe) and starts it under Wine, in the
# build tree's own prefix. With a display the window shows on it for you to use; without one
# (a server, CI) a scripted installation and uninstallation runs on a private Xvfb and a picture
# of each screen is saved into build/demo/. The last line says how it ended:
# "run-sample: passed" or "run-sample: failed: <why>"; the exit code is 0 only when it passed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

ended() {
  if [ "$1" = passed ]; then echo "run-sample: passed"; exit 0; fi
  echo "run-sample: failed: $1"
  exit 1
}

bash "$root/deps/install.sh" || ended "deps/install.sh could not install the packages"
cmake -S "$root" -B "$build" -G Ninja >/dev/null || ended "cmake could not configure $build"
# Only what the demo runs, not the test programs: the sample installer (with its uninstaller)
# and the launcher and desktop keeper of the harness's Wine wrapper (tests/harness/wine-run.sh.in).
cmake --build "$build" ${ZV_BUILD_JOBS:+--parallel "$ZV_BUILD_JOBS"} --target sample_installer zv_run_child zv_desktop_keeper ||
  ended "the sample installer did not build"

installer="$build/sample/LirvoxSetup.exe"
prefix="$build/wine/prefix"
bash "$root/tests/harness/prepare-prefix.sh" "$prefix" || ended "the Wine prefix could not be prepared"
# shellcheck source=/dev/null
. "$root/tests/harness/wine-env.sh" "$prefix"

if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  echo "starting $installer"
  wine "$installer"
  status=$?
  [ "$status" -eq 0 ] && ended passed
  ended "the installer ended with exit code $status"
fi

out="$build/demo"
echo "no display: clicking through $installer on a private Xvfb; pictures of each screen:"
log=$(mktemp)
bash "$root/examples/scripted-run.sh" "$build" "$out" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
bash "$root/tests/harness/teardown.sh" "$prefix"
[ -f "$out/xvfb/pid" ] && kill "$(cat "$out/xvfb/pid")" 2>/dev/null
echo "pictures are in $out"
why=$(sed -n 's/^FAIL: //p' "$log" | tail -n 1)
rm -f "$log"
[ "$status" -eq 0 ] && ended passed
ended "${why:-the scripted run ended with exit code $status}"
