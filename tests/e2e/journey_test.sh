#!/usr/bin/env bash
# A user's whole journey with the sample, clicked and typed through the real windows with
# xdotool: the options panel (another directory typed in, no desktop shortcut), the
# installation notes scrolled and closed, "立即安装", "立即使用"; then what the machine holds;
# then the uninstaller started from its registered UninstallString, the feedback with a free
# text, "继续卸载" refused while the product runs and accepted once it has ended, the removal,
# "关闭", and what the cleanup script leaves. A picture of every screen goes to SHOTS.
# Usage: journey_test.sh WINE_RUN PREFIX INSTALLER SHOTS
set -u
WINE_RUN=${1:?} PREFIX=${2:?} INSTALLER=${3:?} SHOTS=${4:?}
. "$(cd "$(dirname "$0")/../harness" && pwd)/window_driver.sh"

release="$(dirname "$INSTALLER")/release"
typed_dir='D:\e2e\Lirvox'
journey_root="$(dirname "$PREFIX")/wine-drive-d/e2e"
journey_dir="$journey_root/Lirvox"
outside="$journey_root/keep-me.txt"
uninstall_bat="$PREFIX/drive_c/e2e-uninstall.bat"
export_file="$SHOTS/uninstall-key.reg"
user_dir=$(ls -d "$PREFIX"/drive_c/users/* | grep -v /Public | head -n 1)
start_menu="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Lirvox"
uninstaller_pid=

journey_clean_up() {
  [ -n "$uninstaller_pid" ] && kill "$uninstaller_pid" 2>/dev/null
  clean_up
  rm -rf "$journey_root"
  rm -f "$uninstall_bat"
}
trap journey_clean_up EXIT

mkdir -p "$SHOTS"
rm -f "$SHOTS"/*.png

# The window's part of the screen: a layered window shows over black without a compositor.
shot() {
  local window=$1 name=$2
  eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)" || return 1
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$SHOTS/$name.png" 2>/dev/null
}

window_height() {
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" && echo "$HEIGHT"
}

# Keys go to the X window that has the input focus; without a window manager nobody gives it.
focus_keys() {
  xdotool windowactivate "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null
}

# Pixels that differ between two pictures, within the window area $3 (WxH+X+Y) if given.
differing_pixels() {
  local area=${3:+[$3]}
  compare -metric AE "$1$area" "$2$area" null: 2>&1 | cut -d' ' -f1
}

# The screen shows a frame some time after the state changed, later still under load: takes
# pictures of window $1 as $2 until more than $4 pixels differ from picture $3 (in area $5).
shot_changed() {
  local window=$1 name=$2 reference=$SHOTS/$3.png threshold=$4 area=${5:-} changed
  for _ in $(seq 1 100); do
    shot "$window" "$name" || return 1
    changed=$(differing_pixels "$reference" "$SHOTS/$name.png" "$area")
    [ "${changed:-0}" -gt "$threshold" ] 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# ---- installation ---------------------------------------------------------------------------
remove_installation
rm -rf "$journey_root"
mkdir -p "$journey_root"
echo "bystander" >"$outside"
[ -d "$journey_dir" ] && fail "an earlier installation could not be removed"

"$WINE_RUN" "$INSTALLER" </dev/null >/dev/null 2>&1 &
installer_pid=$!
window=$(wait_window 300 "Lirvox 安装程序") || fail "the installer window did not appear"
[ "$(window_height "$window")" -eq 420 ] || fail "the welcome window is not 420 high"
shot "$window" 01-welcome

# "自定义设置" ends 40 DIPs from the right edge, {.., 355, 380, 377}; the window grows by the
# panel's 130 DIPs. A press before the first frame publishes the toggle does nothing, so press
# again only while the window has not grown.
for _ in $(seq 1 20); do
  click_content "$window" 360 366 || fail "the installer window went away"
  for _ in $(seq 1 10); do
    [ "$(window_height "$window")" -eq 550 ] && break 2
    sleep 0.1
  done
done
[ "$(window_height "$window")" -eq 550 ] || fail "the options panel did not open"
shot_changed "$window" 02-options-panel 01-welcome 20000 || fail "the options panel is not shown"

# The directory field {30, 431, 390, 471} without the folder button {348, 435, 380, 467}.
click_content "$window" 150 451
focus_keys "$window"
for _ in $(seq 1 40); do xdotool key BackSpace; done
xdotool type --delay 30 "$typed_dir"
shot_changed "$window" 03-directory-typed 02-options-panel 300 300x30+45+446 ||
  fail "the typed directory is not shown"

# The desktop option's box starts at {30, 482, .., 503}.
click_content "$window" 38 492
shot_changed "$window" 04-desktop-cleared 03-directory-typed 60 18x18+39+493 ||
  fail "the desktop option was not cleared"

# The notes' link {62, 355, .., 377} opens the page over the window.
click_content "$window" 80 366
shot_changed "$window" 05-license 04-desktop-cleared 40000 || fail "the notes page did not open"
sleep 0.3  # the page's later frames
shot "$window" 05-license
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove "$(( X + 10 + 200 ))" "$(( Y + 10 + 200 ))"
for _ in $(seq 1 5); do xdotool click 5; sleep 0.1; done
shot_changed "$window" 06-license-scrolled 05-license 5000 380x250+30+100 ||
  fail "the wheel did not scroll the notes"
# The page's cross is centred 39 DIPs from the right edge, 33 from the top.
click_content "$window" 381 33
shot_changed "$window" 07-license-closed 06-license-scrolled 40000 || fail "the notes page did not close"
[ "$(differing_pixels "$SHOTS/04-desktop-cleared.png" "$SHOTS/07-license-closed.png" 400x250+20+20)" -lt 20000 ] ||
  fail "the welcome page did not come back after the notes"

# "立即安装" {90, 266, 330, 310}: the welcome page stays put above the panel.
click_content "$window" 210 288
for _ in $(seq 1 100); do
  [ -f "$journey_dir/Lirvox.exe" ] && break
  sleep 0.1
done
[ -f "$journey_dir/Lirvox.exe" ] ||
  fail "nothing was installed into the typed directory (typing may not reach the window)"
shot "$window" 08-progress
for _ in $(seq 1 200); do
  [ -f "$journey_dir/uninstall.exe" ] && break
  sleep 0.1
done
sleep 3  # the progress page runs its last steps before the finish page
shot "$window" 09-finish

# "立即使用" {90, 256, 330, 300}; a press on the progress page only drags the card.
product=
for _ in $(seq 1 60); do
  click_content "$window" 210 278 || break
  sleep 1
  product=$(find_product 'e2e\Lirvox\Lirvox.exe') && break
done
for _ in $(seq 1 10); do
  [ -n "$product" ] && break
  sleep 1
  product=$(find_product 'e2e\Lirvox\Lirvox.exe')
done
[ -n "$product" ] || fail "the installed program did not start"
product_pid=$(xdotool getwindowpid "$product" 2>/dev/null)
sleep 0.5
shot "$product" 10-product
for _ in $(seq 1 300); do
  kill -0 "$installer_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$installer_pid" 2>/dev/null && fail "the installer is still running after 立即使用"
wait "$installer_pid"
status=$?
installer_pid=
[ "$status" -eq 0 ] || fail "the installer ended with exit code $status"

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

wine reg export "$uninstall_key" "$(winepath -w "$export_file" 2>/dev/null)" /y \
  </dev/null >/dev/null 2>&1 || fail "the uninstall key is not registered"
registry=$(iconv -f UTF-16LE -t UTF-8 "$export_file" | sed '1s/^\xEF\xBB\xBF//; s/\r$//')
size_kib=$(find "$release" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%d", s / 1024 }')
expected_values=(
  '"DisplayName"="Lirvox"'
  '"DisplayVersion"="5.51"'
  '"Publisher"="沃澜网络"'
  '"InstallLocation"="D:\\e2e\\Lirvox"'
  '"DisplayIcon"="D:\\e2e\\Lirvox\\Lirvox.exe"'
  '"UninstallString"="\"D:\\e2e\\Lirvox\\uninstall.exe\" /uninstall"'
  '"URLInfoAbout"="https://lirvox.example/"'
  "\"EstimatedSize\"=dword:$(printf '%08x' "$size_kib")"
)
for value in "${expected_values[@]}"; do
  grep -qxF "$value" <<<"$registry" || fail "registry value $value missing; the key holds: $registry"
done
install_date=$(grep -o '^"InstallDate"="[0-9]\{8\}"$' <<<"$registry" | grep -o '[0-9]\{8\}')
[ "$install_date" = "$(date +%Y%m%d)" ] || [ "$install_date" = "$(date -d yesterday +%Y%m%d)" ] ||
  fail "InstallDate is '$install_date'"
[ "$(grep -c '^"[A-Za-z]*"=' <<<"$registry")" -eq 9 ] || fail "the key does not hold nine values"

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
printf '@%s\r\n' "$command_line" >"$uninstall_bat"
"$WINE_RUN" cmd /c 'C:\e2e-uninstall.bat' </dev/null >/dev/null 2>&1 &
uninstaller_pid=$!
window=$(wait_window 300 "Lirvox 安装程序") || fail "the uninstaller window did not appear"
eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)"
[ "$WIDTH" -eq 560 ] && [ "$HEIGHT" -eq 420 ] || fail "window is ${WIDTH}x$HEIGHT, expected 560x420"
uninstaller_process=$(xdotool getwindowpid "$window")
card=540
sleep 1  # the first frames publish the page's elements
shot "$window" 11-feedback

# The eighth reason {222, 202, 394, 222} opens the editor with the keys in its box.
click_content "$window" 300 212 "$card"
shot_changed "$window" 12-feedback-editor 11-feedback 20000 || fail "the editor did not open"
focus_keys "$window"
xdotool type --delay 30 'crashes with my sound card 2'
shot_changed "$window" 12b-feedback-typed 12-feedback-editor 300 480x60+34+66 ||
  fail "the typed feedback is not shown"
# Its confirm button {424, 330, 512, 366}, then the fourth star {285, 244, 315, 276}.
click_content "$window" 468 348 "$card"
shot_changed "$window" 13-feedback-filled 12b-feedback-typed 20000 || fail "the editor did not close"
click_content "$window" 300 260 "$card"
shot_changed "$window" 13-feedback-filled 11-feedback 200 150x32+205+254 || fail "the stars did not light"
# "提交并继续" {170, 316, 370, 360}.
click_content "$window" 270 338 "$card"
shot_changed "$window" 14-retention 13-feedback-filled 20000 || fail "the retention page did not come"

# "继续卸载" {170, 264, 370, 308} while the product runs: a notice, nothing removed.
click_content "$window" 270 286 "$card"
shot_changed "$window" 15-refused-while-running 14-retention 200 400x40+80+315 || fail "no notice after the refused press"
sleep 1
[ -f "$journey_dir/Lirvox.exe" ] || fail "the removal ran while Lirvox.exe was running"
kill -0 "$uninstaller_process" 2>/dev/null || fail "the uninstaller ended instead of refusing"

kill "$product_pid" 2>/dev/null
for _ in $(seq 1 50); do
  kill -0 "$product_pid" 2>/dev/null || break
  sleep 0.1
done
product_pid=
sleep 1  # the notice of the refused press fades
click_content "$window" 270 286 "$card"
for _ in $(seq 1 100); do
  [ -f "$journey_dir/Lirvox.exe" ] || break
  sleep 0.1
done
[ -f "$journey_dir/Lirvox.exe" ] && fail "the release files are still there after 继续卸载"
shot "$window" 16-removal
for _ in $(seq 1 100); do
  [ -f "$journey_dir/lang/en-US.ini" ] || [ -f "$journey_dir/docs/LICENSE.txt" ] || break
  sleep 0.1
done
sleep 1
shot "$window" 17-done
# "关闭" {195, 256, 345, 300} on the done page, the only one of its page.
for _ in $(seq 1 20); do
  click_content "$window" 270 278 "$card" || break
  sleep 0.5
  kill -0 "$uninstaller_process" 2>/dev/null || break
done
kill -0 "$uninstaller_process" 2>/dev/null && fail "the uninstaller is still running after 关闭"
wait "$uninstaller_pid"
uninstaller_pid=

# ---- what is left ---------------------------------------------------------------------------
for _ in $(seq 1 200); do
  [ -d "$journey_dir" ] || break
  sleep 0.1
done
[ -d "$journey_dir" ] && fail "the installation directory is still there: $(ls -A "$journey_dir")"
[ -f "$outside" ] && [ "$(cat "$outside")" = bystander ] || fail "the file beside the directory was touched"
[ -d "$start_menu" ] && fail "the start-menu folder is still there"
wine reg query "$uninstall_key" </dev/null >/dev/null 2>&1 && fail "the registration is still there"
ls "$PREFIX"/drive_c/windows/temp/zvuninst_*.bat >/dev/null 2>&1 && fail "the cleanup script is still there"
echo "journey done: installed into $typed_dir, used, uninstalled and cleaned up; screens in $SHOTS"
