#!/usr/bin/env bash
# A user's whole journey with the sample, clicked and typed through the real windows with
# xdotool: the options panel (another directory typed in, no desktop shortcut), the
# installation notes scrolled and closed, "立即安装", "立即使用"; then what the machine holds;
# then the uninstaller started from its registered UninstallString, the feedback with a free
# text, "继续卸载" refused while the product runs and accepted once it has ended, the removal,
# "关闭", and what the cleanup script leaves. A picture of every screen goes to SHOTS.
# Usage: journey_test.sh WINE_RUN PREFIX INSTALLER CLOSE_PROGRAM SHOTS [SCALE]
#   CLOSE_PROGRAM is the Windows tool that closes the product's window as its user would;
#   SCALE is the display scale the prefix is set up with (1.5 for 144 DPI); window sizes follow it.
set -u
WINE_RUN=${1:?} PREFIX=${2:?} INSTALLER=${3:?} CLOSE_PROGRAM=${4:?} SHOTS=${5:?} SCALE=${6:-1}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../harness/window_driver.sh"
. "$here/../harness/screens.sh"

release="$(dirname "$INSTALLER")/release"
typed_dir='D:\e2e\Lirvox'
journey_root="$(dirname "$PREFIX")/wine-drive-d/e2e"
journey_dir="$journey_root/Lirvox"
# Files the removal must never reach: one beside the directory, and one in each place the
# tampered-location tests plant theirs: a drive root, the Windows folder, the profile. The names
# are the journey's own, as those tests run at the same time and remove their markers.
outside=("$journey_root/keep-me.txt" "$(dirname "$PREFIX")/wine-drive-d/zv_journey_marker.txt"
         "$PREFIX/drive_c/windows/zv_journey_marker.txt")
uninstall_bat="$PREFIX/drive_c/e2e-uninstall.bat"
uninstall_log="$PREFIX/drive_c/e2e-uninstall.log"
export_file="$SHOTS/uninstall-key.reg"
outside+=("$user_dir/zv_journey_marker.txt")
uninstaller_pid= uninstaller_process=

journey_clean_up() {
  # The uninstaller runs under cmd, in the same run.
  [ -n "$uninstaller_pid" ] && end_run "$uninstaller_pid"
  clean_up
  rm -rf "$journey_root"
  rm -f "$uninstall_bat" "$uninstall_log" "${outside[@]}"
}
trap journey_clean_up EXIT

mkdir -p "$SHOTS"
rm -f "$SHOTS"/*.png

# Window pixels for content of W x H DIPs at the prefix's scale (the shadow margin scales too).
pixels_for() { awk -v s="$SCALE" -v d="$1" 'BEGIN { printf "%d", s * (d + 20) + 0.5 }'; }
window_size() {
  window_geometry "$1" && echo "${WIDTH}x$HEIGHT"
}
has_size() { [ "$(window_size "$1")" = "$(pixels_for "$2")x$(pixels_for "$3")" ]; }
expect_size() {
  has_size "$1" "$2" "$3" ||
    fail "$4: the window is $(window_size "$1"), expected $(pixels_for "$2")x$(pixels_for "$3")"
}

# Keys go to the X window that has the input focus; without a window manager nobody gives it.
focus_keys() { xdotool windowfocus "$1" 2>/dev/null; }

# Areas of the installer's 420 x 400 card (W H X Y in DIPs) that only the step's change touches.
toggle_row='400 30 10 350'        # "安装说明必看" and "自定义设置"; no bubbles this low
panel='400 120 10 405'            # the options panel
field_text='300 30 45 436'        # inside the directory field's border
checkbox_row='380 30 20 478'      # the two check options and the support link
desktop_box='22 26 28 480'
notes_text='380 250 20 100'
install_button='240 44 90 266'
use_button='240 44 90 256'

# ---- installation ---------------------------------------------------------------------------
remove_installation
rm -rf "$journey_root"
mkdir -p "$journey_root"
for file in "${outside[@]}"; do echo "must survive" >"$file"; done
[ -d "$journey_dir" ] && fail "an earlier installation could not be removed"

"$WINE_RUN" "$INSTALLER" </dev/null >/dev/null 2>&1 &
installer_pid=$!
window=$(wait_window 300 "Lirvox 安装程序" "$installer_pid") || fail "the installer window did not appear"
expect_size "$window" 420 400 "welcome page"
use_window "$window" 420
shot .blank && convert "$SHOTS/.blank.png" -fill black -colorize 100 "$SHOTS/.blank.png"
await_change 01-welcome .blank 2000 "$toggle_row" && hold_still 01-welcome "$toggle_row" ||
  fail "the welcome page was not drawn"

# "自定义设置" ends 40 DIPs from the right edge, {.., 355, 380, 377}; the window grows by the
# panel's 130 DIPs. The press toggles, so it is repeated only when the window has not grown
# a good while after it.
for _ in $(seq 1 3); do
  click_content "$window" 360 366 || fail "the installer window went away"
  await_true 15 has_size "$window" 420 530 && break
done
expect_size "$window" 420 530 "options panel"
hold_still 02-options-panel "$panel" 0 || fail "the options panel does not settle"

# The directory field {30, 431, 390, 471} without the folder button {348, 435, 380, 467}.
click_content "$window" 150 451
focus_keys "$window"
for _ in $(seq 1 40); do xdotool key BackSpace; done
xdotool type --delay 30 "$typed_dir"
await_change 03-directory-typed 02-options-panel 150 "$field_text" &&
  hold_still 03-directory-typed "$field_text" || fail "the typed directory is not shown"

# The desktop option's box starts at {30, 482, .., 503}.
click_content "$window" 38 492
await_change 04-desktop-cleared 03-directory-typed 40 "$desktop_box" &&
  hold_still 04-desktop-cleared "$checkbox_row" || fail "the desktop option was not cleared"

# The notes' link {62, 355, .., 377} opens the page over the whole window.
click_content "$window" 80 366
await_change 05-notes 04-desktop-cleared 3000 "$panel" &&
  hold_still 05-notes '400 510 10 10' || fail "the notes page did not open"
window_geometry "$window"
xdotool mousemove "$(( X + $(dip_position 200) ))" "$(( Y + $(dip_position 200) ))"
for _ in $(seq 1 5); do xdotool click 5; sleep 0.1; done
await_change 06-notes-scrolled 05-notes 5000 "$notes_text" &&
  hold_still 06-notes-scrolled "$notes_text" || fail "the wheel did not scroll the notes"
# The page's cross is centred 39 DIPs from the right edge, 33 from the top.
click_content "$window" 381 33
# The welcome page's toggle row is back where the notes showed text (its bubbles may differ).
await_match 07-notes-closed 04-desktop-cleared 400 "$toggle_row" &&
  hold_still 07-notes-closed "$checkbox_row" || fail "the welcome page did not come back after the notes"

# "立即安装": the welcome page stays put above the panel.
press_install "$window" "$journey_dir"
await_true 60 test -f "$journey_dir/Lirvox.exe" || fail "nothing was unpacked into the typed directory"
await_change 08-progress 07-notes-closed 3000 "$install_button" || fail "the progress page is not shown"
await_true 60 test -f "$journey_dir/uninstall.exe" || fail "the installation did not finish"
# The left end of "立即使用" shows the primary colour, where the progress page has white or grey.
# The install job's last steps (shortcuts, plug-in) are slow on a busy machine.
await_seconds=150 await_colour 09-finish 100 278 'b - g > 80' && hold_still 09-finish "$use_button" ||
  fail "the finish page did not come"
expect_size "$window" 420 400 "finish page"

press_use_now "$window" 'e2e\Lirvox\Lirvox.exe'
screen_window=$product
await_true 30 shows_something 10-product || fail "the product's window was not drawn"

# ---- what the machine holds -----------------------------------------------------------------
[ -d "$install_dir/Lirvox" ] && fail "the default directory was used instead of the typed one"
while IFS= read -r -d '' file; do
  rel=${file#"$release"/}
  # The plug-in's folder is moved on into the common VST3 folder.
  case $rel in "ZV VST/"*) continue ;; esac
  cmp -s "$file" "$journey_dir/$rel" || fail "release file $rel missing or different"
done < <(find "$release" -type f -print0)
[ -f "$journey_dir/uninstall.exe" ] || fail "uninstall.exe missing"
while IFS= read -r -d '' file; do
  rel=${file#"$release/ZV VST"/}
  cmp -s "$file" "$vst3_dir/$rel" || fail "plug-in file $rel missing or different"
done < <(find "$release/ZV VST" -type f -print0)

registry=$(export_key "$uninstall_key" "$export_file") || fail "the uninstall key is not registered"
size_kib=$(find "$release" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%d", s / 1024 }')
expected_values=(
  '"DisplayName"="Lirvox"'
  '"DisplayVersion"="5.51"'
  '"Publisher"="沃澜网络"'
  '"InstallLocation"="D:\\e2e\\Lirvox"'
  '"DisplayIcon"="D:\\e2e\\Lirvox\\Lirvox.exe"'
  '"UninstallString"="\"D:\\e2e\\Lirvox\\uninstall.exe\" /uninstall"'
  '"QuietUninstallString"="\"D:\\e2e\\Lirvox\\uninstall.exe\" /uninstall /S"'
  '"URLInfoAbout"="https://lirvox.example/"'
  "\"EstimatedSize\"=dword:$(printf '%08x' "$size_kib")"
)
for value in "${expected_values[@]}"; do
  grep -qxF "$value" <<<"$registry" || fail "registry value $value missing; the key holds: $registry"
done
install_date=$(grep -o '^"InstallDate"="[0-9]\{8\}"$' <<<"$registry" | grep -o '[0-9]\{8\}')
[ "$install_date" = "$(date +%Y%m%d)" ] || [ "$install_date" = "$(date -d yesterday +%Y%m%d)" ] ||
  fail "InstallDate is '$install_date'"
[ "$(grep -c '^"[A-Za-z]*"=' <<<"$registry")" -eq 10 ] || fail "the key does not hold ten values"

[ -e "$user_dir/Desktop/Lirvox.lnk" ] && fail "a desktop shortcut was made though the option was cleared"
[ -f "$start_menu/Lirvox.lnk" ] || fail "the start-menu link to the program is missing"
[ -f "$start_menu/卸载Lirvox.lnk" ] || fail "the start-menu link to the uninstaller is missing"

# ---- uninstallation -------------------------------------------------------------------------
# What the product writes while it is used: its data folders, which the removal deletes whole.
for data in DSP/user luyin zvrvc; do
  mkdir -p "$journey_dir/$data" && echo used >"$journey_dir/$data/made-by-use.txt"
done
# The registered command line, run by cmd as it stands, as the program list would run it.
command_line=$(grep '^"UninstallString"=' <<<"$registry" | sed 's/^"UninstallString"="//; s/"$//; s/\\"/"/g; s/\\\\/\\/g')
# With a log, which must never hold the feedback text.
printf '@%s "/LOG=C:\\e2e-uninstall.log"\r\n' "$command_line" >"$uninstall_bat"
"$WINE_RUN" cmd /c 'C:\e2e-uninstall.bat' </dev/null >/dev/null 2>&1 &
uninstaller_pid=$!
window=$(wait_window 300 "Lirvox 安装程序" 'e2e\Lirvox\uninstall.exe') || fail "the uninstaller window did not appear"
expect_size "$window" 540 400 "feedback page"
uninstaller_process=$(xdotool getwindowpid "$window")
card=540
use_window "$window" "$card"

# Areas of the uninstaller's 540 x 400 card.
reasons='400 110 20 110'
editor_text='480 60 34 66'
stars='150 32 205 254'
notice='400 40 80 315'
close_button='150 44 195 256'

shot .blank && convert "$SHOTS/.blank.png" -fill black -colorize 100 "$SHOTS/.blank.png"
await_change 11-feedback .blank 2000 "$reasons" && hold_still 11-feedback "$reasons" ||
  fail "the feedback page was not drawn"

# The eighth reason {222, 202, 394, 222} opens the editor with the keys in its box.
click_content "$window" 300 212 "$card"
await_change 12-feedback-editor 11-feedback 3000 "$reasons" &&
  hold_still 12-feedback-editor '500 330 20 20' || fail "the editor did not open"
# Pasted in one piece: keys typed into a process that a busy machine starves arrive over
# seconds, and a picture that holds still can show half the text (letters only, which the
# editor refuses).
printf '%s' 'crashes with my sound card 2' | zv_run_detached xclip -selection clipboard >/dev/null 2>&1
focus_keys "$window"
xdotool key ctrl+v
await_change 12b-feedback-typed 12-feedback-editor 150 "$editor_text" &&
  hold_still 12b-feedback-typed "$editor_text" || fail "the typed feedback is not shown"
# Its confirm button {424, 330, 512, 366}, then the fourth star {285, 244, 315, 276}.
click_content "$window" 468 348 "$card"
await_change 13-feedback-filled 12b-feedback-typed 3000 "$reasons" &&
  hold_still 13-feedback-filled "$reasons" || fail "the editor did not close"
click_content "$window" 300 260 "$card"
await_change 13b-feedback-rated 13-feedback-filled 100 "$stars" &&
  hold_still 13b-feedback-rated "$stars" || fail "the stars did not light"
# "提交并继续" {170, 316, 370, 360}.
click_content "$window" 270 338 "$card"
await_change 14-retention 13b-feedback-rated 3000 "$reasons" &&
  hold_still 14-retention "$reasons" || fail "the retention page did not come"

# "继续卸载" {170, 264, 370, 308} while the product runs: a notice, nothing removed.
click_content "$window" 270 286 "$card"
await_change 15-refused-while-running 14-retention 150 "$notice" ||
  fail "no notice after the refused press"
[ -f "$journey_dir/Lirvox.exe" ] || fail "the removal ran while Lirvox.exe was running"
kill -0 "$uninstaller_process" 2>/dev/null || fail "the uninstaller ended instead of refusing"

# The user closes the product's window (WM_CLOSE, what its close button sends). Keys are no way
# here: without a window manager Wine gives the keyboard to no window but the one it started with.
"$WINE_RUN" "$CLOSE_PROGRAM" 'D:\e2e\Lirvox\Lirvox.exe' </dev/null >/dev/null 2>&1 ||
  fail "the product's window could not be closed"
await_true 15 eval '! kill -0 "$product_pid" 2>/dev/null' || fail "the product did not end after its window closed"
product_pid=
# The notice fades before the press is repeated.
await_match 15b-notice-gone 14-retention 150 "$notice" || fail "the notice did not go"
# Wine may still count the ended program a moment; a refused press only shows the notice again.
zv_deadline 60
until zv_deadline_over; do
  click_content "$window" 270 286 "$card"
  await_true 20 eval '! test -f "$journey_dir/Lirvox.exe"' && break
done
[ -f "$journey_dir/Lirvox.exe" ] && fail "the release files are still there after 继续卸载"
shot 16-removal
await_true 30 eval '! test -f "$journey_dir/docs/LICENSE.txt"' || fail "the removal did not end"
# Above the text of "关闭" the button shows the primary colour; there the removal page is white
# and the retention page's "继续卸载" grey.
await_colour 17-done 270 262 'r - g > 80' && hold_still 17-done "$close_button" ||
  fail "the done page did not come"
press_done_close "$window" "$uninstaller_process"
# Ended: its number may soon be another program's, which the clean-up must not kill.
uninstaller_process=
wait "$uninstaller_pid"
status=$?
uninstaller_pid=
# cmd ends with the code of the batch file's last command, the uninstaller.
[ "$status" -eq 0 ] || fail "the uninstaller ended with exit code $status"

# ---- what is left ---------------------------------------------------------------------------
expect_removed "$journey_dir"
grep -qF "exit code 0" "$uninstall_log" 2>/dev/null || fail "the removal's log lacks its exit code"
grep -qF "crashes with my sound card" "$uninstall_log" && fail "the removal's log holds the feedback text"
for file in "${outside[@]}"; do
  [ "$(cat "$file" 2>/dev/null)" = "must survive" ] || fail "$file was touched"
done
echo "journey done: installed into $typed_dir, used, uninstalled and cleaned up; screens in $SHOTS"
