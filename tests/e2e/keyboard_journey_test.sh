#!/usr/bin/env bash
# An installation and its removal with the keyboard alone, through the real windows with xdotool
# key presses and no mouse: the welcome page's Tab order round once as a table of where the focus
# ring shows, Shift+Tab back, Enter on the install button, Tab and Enter on the finish page's
# close cross; then the uninstaller: Space on a reason, Tab to the stars and the
# arrows (the Tab order to them checked as on the welcome page), Enter on submit, Tab and Enter on "继续卸载", Enter on "关闭". Each step waits for the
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
# The welcome page's elements in Tab order (content DIPs of the 420 x 400 card): "立即安装", the
# agreement box, the notes link, "自定义设置", the close cross.
welcome=("90 266 330 310" "40 357 56 375" "62 355 138 377" "305 355 380 377" "376 14 406 44")
welcome_names=(install agree notes options close)
installer_colour='124 58 237'
# The focus starts on "立即安装" with no ring; Tab shows the ring on the next element. The first
# key may reach the window before it has the keyboard (or before its first frame), so Tab is
# repeated until a ring shows, and the table goes on from wherever it is.
at=
zv_deadline 120
until [ -n "$at" ] || zv_deadline_over; do
  keys "$window" Tab
  at=$(await_seconds=8 await_focus_ring 00-tab "$installer_colour" '' "${welcome[@]}")
done
[ -n "$at" ] || fail "Tab showed no focus ring on the welcome page"
# Tab by Tab round to "立即安装" again: each time the ring moves to the next element only.
step=0
until [ "$at" = 0 ] && [ "$step" -gt 0 ]; do
  step=$(( step + 1 ))
  want=$(( (at + 1) % ${#welcome[@]} ))
  keys "$window" Tab
  at=$(await_focus_ring "00-tab$step" "$installer_colour" "$want" "${welcome[@]}") ||
    fail "Tab $step did not move the focus ring to ${welcome_names[$want]}"
done
keys "$window" shift+Tab
await_focus_ring 00-back "$installer_colour" 4 "${welcome[@]}" >/dev/null ||
  fail "Shift+Tab did not move the focus ring back to the close cross"
keys "$window" Tab
await_focus_ring 00-install "$installer_colour" 0 "${welcome[@]}" >/dev/null ||
  fail "Tab did not bring the focus ring back to 立即安装"
# Enter presses "立即安装".
keys "$window" Return
await_true 60 test -d "$product_dir" || fail "Enter on the welcome page started no installation"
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
# The page's elements in Tab order up to the stars: the eight reasons, two to a row, then the
# five stars together.
feedback=()
for i in 0 1 2 3 4 5 6 7; do
  feedback+=("$(( 34 + 188 * (i % 2) )) $(( 112 + 30 * (i / 2) )) $(( 206 + 188 * (i % 2) )) $(( 132 + 30 * (i / 2) ))")
done
feedback+=("195 244 345 276")
uninstaller_colour='230 25 96'
await_focus_ring 02b-ring "$uninstaller_colour" 0 "${feedback[@]}" >/dev/null ||
  fail "the focus ring is not on the first reason"
# Tab by Tab to the stars, Shift+Tab back to "其他原因" and Tab again: each move as "key element".
for move in "Tab 1" "Tab 2" "Tab 3" "Tab 4" "Tab 5" "Tab 6" "Tab 7" "Tab 8" "shift+Tab 7" "Tab 8"; do
  read -r key want <<<"$move"
  keys "$window" "$key"
  await_focus_ring 02b-stars "$uninstaller_colour" "$want" "${feedback[@]}" >/dev/null ||
    fail "$key did not move the focus ring to element $want of the feedback page"
done
# Four Rights rate four.
keys "$window" Right Right Right Right
await_change 02c-rated 02b-stars 100 "$stars" && hold_still 02c-rated "$stars" ||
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
