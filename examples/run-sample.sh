#!/usr/bin/env bash
# Builds the sample installer (build/sample/LirvoxSetup.exe) and starts it under Wine, in the
# build tree's own prefix. With a display the window shows on it for you to use; without one
# (a server, CI) a scripted installation and uninstallation runs on a private Xvfb and a picture
# of each screen is saved into build/demo/.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

bash "$root/deps/install.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build"

installer="$build/sample/LirvoxSetup.exe"
prefix="$build/wine/prefix"
bash "$root/tests/harness/prepare-prefix.sh" "$prefix"
# shellcheck source=/dev/null
. "$root/tests/harness/wine-env.sh" "$prefix"

if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  echo "starting $installer"
  wine "$installer"
else
  out="$build/demo"
  echo "no display: clicking through $installer on a private Xvfb; pictures of each screen:"
  bash "$root/examples/scripted-run.sh" "$build" "$out"
  status=$?
  bash "$root/tests/harness/teardown.sh" "$prefix"
  [ -f "$out/xvfb/pid" ] && kill "$(cat "$out/xvfb/pid")" 2>/dev/null
  echo "pictures are in $out"
  exit $status
fi
