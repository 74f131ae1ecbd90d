#!/usr/bin/env bash
# The sample installer and its uninstaller clicked through like a user on a private Xvfb, with a
# picture of every screen passed: install, start the product, uninstall, clean-up.
# Usage: scripted-run.sh BUILD_DIR OUTPUT_DIR
set -u
build=${1:?} out=${2:?}
# A display of its own, so no test window running at the same time gets in the way.
export ZV_XVFB_DIR="$build/demo/xvfb"
WINE_RUN="$build/wine/wine-run" PREFIX="$build/wine/prefix" INSTALLER="$build/sample/LirvoxSetup.exe"
. "$(cd "$(dirname "$0")/../tests/harness" && pwd)/window_driver.sh"
mkdir -p "$out"
rm -f "$out"/*.png

shot() { import -window root "$out/$1.png" 2>/dev/null && echo "  $out/$1.png"; }

remove_installation
"$WINE_RUN" "$INSTALLER" </dev/null >/dev/null 2>&1 &
installer_pid=$!
window=$(wait_window 300 "Lirvox 安装程序") || fail "the installer window did not appear"
sleep 2
shot 01-welcome
click_content "$window" 210 288
sleep 1.5
shot 02-progress
for _ in $(seq 1 100); do
  [ -f "$install_dir/Lirvox/uninstall.exe" ] && break
  sleep 0.1
done
sleep 5
shot 03-finish
product=
for _ in $(seq 1 30); do
  click_content "$window" 210 278 || break
  sleep 1
  product=$(find_product) && break
done
[ -n "$product" ] || fail "the installed program did not start"
product_pid=$(xdotool getwindowpid "$product" 2>/dev/null)
sleep 1
shot 04-product
kill "$product_pid" 2>/dev/null
product_pid= installer_pid=

"$WINE_RUN" 'D:\沃澜网络\Lirvox\uninstall.exe' /uninstall </dev/null >/dev/null 2>&1 &
installer_pid=$!
window=$(wait_window 300 "Lirvox 安装程序") || fail "the uninstaller window did not appear"
sleep 2
shot 05-feedback
click_content "$window" 120 122 540
sleep 0.3
click_content "$window" 300 260 540
sleep 0.5
shot 06-feedback-chosen
click_content "$window" 270 338 540
sleep 1
shot 07-retention
click_content "$window" 270 286 540
sleep 2
shot 08-done
click_content "$window" 270 278 540
for _ in $(seq 1 200); do
  [ -d "$install_dir/Lirvox" ] || break
  sleep 0.1
done
installer_pid=
[ -d "$install_dir/Lirvox" ] && fail "the cleanup script did not remove the installation directory"
echo "installed, started, uninstalled and cleaned up"
