#!/usr/bin/env bash
# The sample installer and its uninstaller clicked through like a user on a private Xvfb, with a
# picture of every screen passed: install, start the product, uninstall, clean-up.
# Usage: scripted-run.sh BUILD_DIR OUTPUT_DIR
set -u
build=${1:?} out=${2:?}
# A display of its own, so no test window running at the same time gets in the way.
export ZV_XVFB_DIR="$build/demo/xvfb"
WINE_RUN="$build/wine/wine-run" PREFIX="$build/wine/prefix" INSTALLER="$build/sample/LirvoxSetup.exe"
harness=$(cd "$(dirname "$0")/../tests/harness" && pwd)
. "$harness/window_driver.sh"
SHOTS=$out
. "$harness/screens.sh"
mkdir -p "$out"
rm -f "$out"/*.png

shown() { echo "  $out/$1.png"; }
blank_reference() { shot .blank && convert "$out/.blank.png" -fill black -colorize 100 "$out/.blank.png"; }

remove_installation
"$WINE_RUN" "$INSTALLER" </dev/null >/dev/null 2>&1 &
installer_pid=$!
window=$(wait_window 300 "Lirvox 安装程序" "$installer_pid") || fail "the installer window did not appear"
use_window "$window" 420
blank_reference
await_change 01-welcome .blank 2000 '400 30 10 350' && hold_still 01-welcome '400 30 10 350' ||
  fail "the welcome page was not drawn"
shown 01-welcome

# "立即安装"; a press before the first frame has published the button only drags the card.
for _ in $(seq 1 3); do
  click_content "$window" 210 288
  await_true 20 test -d "$install_dir/Lirvox" && break
done
await_change 02-progress 01-welcome 3000 '240 44 90 266' || fail "the progress page did not come"
shown 02-progress
await_true 60 test -f "$install_dir/Lirvox/uninstall.exe" || fail "the installation did not finish"
await_colour 03-finish 100 278 'b - g > 80' && hold_still 03-finish '240 44 90 256' ||
  fail "the finish page did not come"
shown 03-finish

# "立即使用" starts the installed program and ends the installer.
press_use_now "$window"
screen_window=$product
await_true 30 shows_something 04-product || fail "the product's window was not drawn"
shown 04-product
kill "$product_pid" 2>/dev/null
await_true 10 eval '! kill -0 "$product_pid" 2>/dev/null'
product_pid=

"$WINE_RUN" 'D:\沃澜网络\Lirvox\uninstall.exe' /uninstall </dev/null >/dev/null 2>&1 &
installer_pid=$!
window=$(wait_window 300 "Lirvox 安装程序" "$installer_pid") || fail "the uninstaller window did not appear"
use_window "$window" 540
blank_reference
reasons='400 110 20 110'
await_change 05-feedback .blank 2000 "$reasons" && hold_still 05-feedback "$reasons" ||
  fail "the feedback page was not drawn"
shown 05-feedback
# The first reason, then the fourth star.
click_content "$window" 120 122 540
click_content "$window" 300 260 540
await_change 06-feedback-chosen 05-feedback 100 '150 32 205 254' &&
  hold_still 06-feedback-chosen "$reasons" || fail "the choice is not shown"
shown 06-feedback-chosen
# "提交并继续", then "继续卸载" on the retention page.
click_content "$window" 270 338 540
await_change 07-retention 06-feedback-chosen 3000 "$reasons" && hold_still 07-retention "$reasons" ||
  fail "the retention page did not come"
shown 07-retention
click_content "$window" 270 286 540
await_colour 08-done 270 262 'r - g > 80' && hold_still 08-done '150 44 195 256' ||
  fail "the done page did not come"
shown 08-done
# "关闭"; the cleanup script then removes the rest.
press_done_close "$window" "$installer_pid"
installer_pid=
expect_removed "$install_dir/Lirvox"
echo "installed, started, uninstalled and cleaned up"
