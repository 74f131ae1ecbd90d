#!/usr/bin/env bash
# A whole uninstallation through the real window of the installed sample's uninstaller, clicked
# like a user with xdotool: the sample is installed through the installer's window first, then
# "uninstall.exe /uninstall" opens on the feedback page; a reason, a rating, "提交并继续", on
# the retention page "继续卸载", the removal, the done page, "关闭". After the process has ended
# the cleanup script must remove uninstall.exe and the emptied directory; the shortcuts and the
# registration must be gone, and a file outside the installation directory untouched.
# Usage: window_uninstall_test.sh WINE_RUN PREFIX INSTALLER
set -u
WINE_RUN=${1:?} PREFIX=${2:?} INSTALLER=${3:?}
. "$(cd "$(dirname "$0")/../harness" && pwd)/window_driver.sh"
SHOTS=$(mktemp -d)
. "$HARNESS/screens.sh"

# The uninstaller's card is 540 DIPs wide and 400 high in the sample configuration.
card=540
outside="$install_dir/keep-me.txt"

install_through_window
kill "$product_pid" 2>/dev/null
product_pid=
echo "bystander" >"$outside"
[ -f "$user_dir/Desktop/Lirvox.lnk" ] || fail "no desktop shortcut after the installation"

"$WINE_RUN" 'D:\沃澜网络\Lirvox\uninstall.exe' /uninstall </dev/null >/dev/null 2>&1 &
installer_pid=$!
window=$(wait_window 300 "Lirvox 安装程序" "$installer_pid") || fail "the uninstaller window did not appear"
window_geometry "$window"
[ "$WIDTH" -eq 560 ] && [ "$HEIGHT" -eq 420 ] || fail "window is ${WIDTH}x$HEIGHT, expected 560x420"
# Each press waits for the page it leads to: the first frames publish the page's elements.
use_window "$window" "$card"
shot .blank && convert "$SHOTS/.blank.png" -fill black -colorize 100 "$SHOTS/.blank.png"
reasons='400 110 20 110'
await_change feedback .blank 2000 "$reasons" && hold_still feedback "$reasons" ||
  fail "the feedback page was not drawn"
# Feedback page: the first reason {34, 112, 206, 132}, the fourth star {285, 244, 315, 276},
# "提交并继续" {170, 316, 370, 360}.
click_content "$window" 120 122 "$card"
click_content "$window" 300 260 "$card"
await_change chosen feedback 100 '150 32 205 254' && hold_still chosen "$reasons" ||
  fail "the choice is not shown"
click_content "$window" 270 338 "$card"
await_change retention chosen 3000 "$reasons" && hold_still retention "$reasons" ||
  fail "the retention page did not come"
# Retention page: "继续卸载" {170, 264, 370, 308}; then the removal runs.
click_content "$window" 270 286 "$card"
await_true 10 eval '! test -f "$install_dir/Lirvox/Lirvox.exe"' ||
  fail "the release files are still there after 继续卸载"
await_colour done 270 262 'r - g > 80' && hold_still done '150 44 195 256' ||
  fail "the done page did not come"
press_done_close "$window" "$installer_pid"
wait "$installer_pid"
installer_pid=

expect_removed "$install_dir/Lirvox"
[ -f "$outside" ] && [ "$(cat "$outside")" = bystander ] || fail "a file outside the directory was touched"
rm -rf "$SHOTS"
echo "uninstalled through the window; the cleanup script removed the rest"
