#!/usr/bin/env bash
# Builds the sample installer (build/sample/LirvoxSetup.exe) and starts it under Wine, in the
# build tree's own prefix. With a display the window shows on it; without one it runs on a
# private Xvfb and is ended after a short while.
set -euo pipefail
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
  # shellcheck source=/dev/null
  . "$root/tests/harness/display.sh"
  zv_ensure_display "$build/wine/xvfb"
  echo "no display: running $installer on a private Xvfb ($DISPLAY) for 10 seconds"
  timeout 10 wine "$installer" || true
  bash "$root/tests/harness/teardown.sh" "$prefix"
fi
