#!/usr/bin/env bash
# An installation and its removal with the keyboard alone, through the real windows with xdotool
# key presses and no mouse: Enter on the welcome page's install button, Tab and Enter on the
# finish page's close cross; then the uninstaller: Space on a reason, Tab to the stars and the
# arrows, Enter on submit, Tab and Enter on "继续卸载", Enter on "关闭". Each step waits for the
# screen to show its effect; what the machine holds is checked after each part.
# Usage: keyboard_journey_test.sh WINE_RUN PREFIX INSTALLER SHOTS
set -u
WINE_RUN=${1:?} PREFIX=${2:?} INSTALLER=${3:?} SHOTS=${4:?}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../harness/window_driver.sh"
. "$here/../harness/screens.sh"

product_dir="$install_dir/Lirvox"
uninstaller_pid=
keyboard_clean_up() {
  [ -n "$uninstaller_pid" ] && end_run "$uninstaller_pid"
  clean_up
}
trap keyboard_clean_up EXIT
mkdir -p "$SHOTS"
rm -f "$SHOTS"/*.png

# Keys go to the window that has the input focus.
keys() {
  local window=$1; shift
  xdotool windowfocus "$window" 2>/dev/null
  xdotool key --window "$window" --delay 80 "$@" 2>/dev/null
}

# ---- installation ---------------------------------------------------------------------------
remove_installation
"$WINE_RUN" "$INSTALLER" </dev/null >/dev/null 2>&1 &
installer_pid=$!
window=$(wait_window 300 "Lirvox 安装程序" "$installer_pid") || fail "the installer window did not appear"
use_window "$window" 420
# The focus starts on "立即安装"; Enter presses it. The first frame may come after the first key.
zv_deadline 120
until [ -d "$product_dir" ] || zv_deadline_over; do
  keys "$window" Return
  await_true 3 test -d "$product_dir"
done
[ -d "$product_dir" ] || fail "Enter on the welcome page started no installation"
await_true 120 test -f "$product_dir/uninstall.exe" || fail "the installation did not finish"
# The finish page: the left end of "立即使用" shows the primary colour.
await_seconds=150 await_colour 01-finish 100 278 'b - g > 80' || fail "the finish page did not come"
# The focus is on "立即使用"; Tab reaches the close cross, Enter closes.
keys "$window" Tab Return
await_true 60 eval '! kill -0 "$installer_pid" 2>/dev/null' || fail "the installer did not close"
wait "$installer_pid"
status=$?
installer_pid=
[ "$status" -eq 0 ] || fail "the installer ended with exit code $status"

# ---- removal --------------------------------------------------------------------------------
"$WINE_RUN" "$(winepath -w "$product_dir/uninstall.exe" 2>/dev/null)" /uninstall </dev/null >/dev/null 2>&1 &
uninstaller_pid=$!
window=$(wait_window 300 "Lirvox 安装程序" 'Lirvox\uninstall.exe') || fail "the uninstaller window did not appear"
uninstaller_process=$(xdotool getwindowpid "$window")
use_window "$window" 540
# Areas of the uninstaller's 540 x 400 card: the reasons, the first reason's box, the stars.
reasons='400 110 20 110'
first_box='24 24 30 110'
stars='150 32 205 254'
shot .blank && convert "$SHOTS/.blank.png" -fill black -colorize 100 "$SHOTS/.blank.png"
await_change 02-feedback .blank 2000 "$reasons" && hold_still 02-feedback "$reasons" ||
  fail "the feedback page was not drawn"
# The focus starts on the first reason; Space ticks it. Each step waits for what it shows before
# the next keys go: a busy machine may draw a page change long after the key. The first key may
# reach the window before it has the keyboard, so Space is repeated until the box shows a tick.
ticked=
zv_deadline 120
until [ -n "$ticked" ] || zv_deadline_over; do
  keys "$window" space
  await_seconds=8 await_change 02b-ticked 02-feedback 40 "$first_box" && ticked=1
done
[ -n "$ticked" ] && hold_still 02b-ticked "$reasons" || fail "Space did not tick the first reason"
# Eight Tabs reach the stars; four Rights rate four.
keys "$window" Tab Tab Tab Tab Tab Tab Tab Tab Right Right Right Right
await_change 02c-rated 02b-ticked 100 "$stars" && hold_still 02c-rated "$stars" ||
  fail "the arrows did not light the stars"
# Tab reaches "提交并继续"; Enter submits and the retention page comes.
keys "$window" Tab Return
await_change 02d-retention 02c-rated 3000 "$reasons" && hold_still 02d-retention "$reasons" ||
  fail "the retention page did not come"
# On the retention page Tab reaches "继续卸载" and Enter presses it.
keys "$window" Tab Return
await_true 60 eval '! test -f "$product_dir/Lirvox.exe"' || fail "the keys did not start the removal"
# The done page: above the text of "关闭" the button shows the primary colour.
await_seconds=150 await_colour 03-done 270 262 'r - g > 80' || fail "the done page did not come"
keys "$window" Return
await_true 60 eval '! kill -0 "$uninstaller_process" 2>/dev/null' || fail "the uninstaller did not close"
wait "$uninstaller_pid" 2>/dev/null
uninstaller_pid=
expect_removed "$product_dir"
echo "keyboard journey done: installed and uninstalled with keys alone; screens in $SHOTS"
