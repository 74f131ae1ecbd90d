#!/usr/bin/env bash
# A whole installation through the real window of the sample installer, clicked like a user
# with xdotool: "立即安装", the progress page, the finish page, "立即使用". The installed sample
# program must then run from the installation directory and the installer must be gone.
# Everything the installation wrote into the prefix is removed again at the end.
# Usage: window_install_test.sh WINE_RUN PREFIX INSTALLER
set -u
WINE_RUN=${1:?} PREFIX=${2:?} INSTALLER=${3:?}
. "$(cd "$(dirname "$0")/../harness" && pwd)/window_driver.sh"

install_through_window

[ -n "$product_pid" ] || fail "no process for the product's window"
[ "$(readlink "/proc/$product_pid/cwd")" = "$(cd "$install_dir/Lirvox" && pwd -P)" ] ||
  fail "the product does not run in its installation directory"
[ -f "$install_dir/Lirvox/uninstall.exe" ] || fail "uninstall.exe missing"
echo "installed, started the product and closed"
