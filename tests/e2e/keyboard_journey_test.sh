#!/usr/bin/env bash
# An installation and its removal with the keyboard alone, through the real windows with xdotool
# key presses and no mouse: Enter on the welcome page's install button, Tab and Enter on the
# finish page's close cross; then the uninstaller: Space on a reason, Tab to the stars and the
# arrows, Enter on submit, Tab and Enter on "继续卸载", Enter on "关闭". What the machine holds is
# checked after each part.
# Usage: keyboard_journey_test.sh WINE_RUN PREFIX INSTALLER SHOTS
set -u
WINE_RUN=${1:?} PREFIX=${2:?} INSTALLER=${3:?} SHOTS=${4:?}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../harness/window_driver.sh"
. "$here/../harness/screens.sh"

product_dir="$install_dir/Lirvox"
uninstaller_process=
keyboard_clean_up() {
  [ -n "$uninstaller_process" ] && kill "$uninstaller_process" 2>/dev/null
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
for _ in $(seq 1 20); do
  keys "$window" Return
  await_true 3 test -d "$product_dir" && break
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
shot 02-feedback
# Space ticks the first reason; eight Tabs reach the stars; four Rights rate four; Tab, Enter
# submits; on the retention page Tab reaches "继续卸载" and Enter presses it. The window takes
# the keys in order, each page change before the next key.
keys "$window" space Tab Tab Tab Tab Tab Tab Tab Tab Right Right Right Right Tab Return Tab Return
await_true 60 eval '! test -f "$product_dir/Lirvox.exe"' || fail "the keys did not start the removal"
# The done page: above the text of "关闭" the button shows the primary colour.
await_seconds=150 await_colour 03-done 270 262 'r - g > 80' || fail "the done page did not come"
keys "$window" Return
await_true 60 eval '! kill -0 "$uninstaller_process" 2>/dev/null' || fail "the uninstaller did not close"
uninstaller_process=
wait "$uninstaller_pid" 2>/dev/null
expect_removed "$product_dir"
echo "keyboard journey done: installed and uninstalled with keys alone; screens in $SHOTS"
