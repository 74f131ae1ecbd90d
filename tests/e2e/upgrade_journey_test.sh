#!/usr/bin/env bash
# An upgrade as a user meets it, through the real windows with xdotool: release v1 of the sample
# is installed into a directory typed in the options panel and used (files of the user's own in
# the directory and its data folders); then release v2's installer is started and "立即安装"
# pressed without opening the options panel. v2 must land in v1's directory, v1's file that v2
# dropped and v1's own folder must be gone, the user's files must stay, the registration must
# show v2 and there must be one set of shortcuts. Uninstalling v2 then leaves nothing.
# Usage: upgrade_journey_test.sh WINE_RUN PREFIX V1_INSTALLER V2_INSTALLER SHOTS
set -u
WINE_RUN=${1:?} PREFIX=${2:?} V1=${3:?} V2=${4:?} SHOTS=${5:?}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../harness/window_driver.sh"
. "$here/../harness/screens.sh"

typed_dir='D:\upgrade\Lirvox'
upgrade_root="$(dirname "$PREFIX")/wine-drive-d/upgrade"
dir="$upgrade_root/Lirvox"
v2_release="$(dirname "$V2")/release"
export_file="$SHOTS/uninstall-key.reg"
uninstaller_pid=

upgrade_clean_up() {
  [ -n "$uninstaller_pid" ] && end_run "$uninstaller_pid"
  clean_up
  rm -rf "$upgrade_root"
}
trap upgrade_clean_up EXIT

mkdir -p "$SHOTS"
rm -f "$SHOTS"/*.png
has_size() { window_geometry "$1" && [ "${WIDTH}x$HEIGHT" = "$2" ]; }
focus_keys() { xdotool windowfocus "$1" 2>/dev/null; }

# Ends the product started from the finish page, and waits until its file is free again (an
# installer refuses to install over a running product).
end_product() {
  kill "$product_pid" 2>/dev/null
  await_true 30 eval '! kill -0 "$product_pid" 2>/dev/null' || fail "the product did not end"
  product_pid=
}

# ---- v1 into a directory of the user's choice -----------------------------------------------
remove_installation
rm -rf "$upgrade_root"
"$WINE_RUN" "$V1" </dev/null >/dev/null 2>&1 &
installer_pid=$!
window=$(wait_window 300 "Lirvox 安装程序" "$installer_pid") || fail "v1's installer window did not appear"
# "自定义设置" toggles the panel; repeated only when the window has not grown after a while.
for _ in $(seq 1 3); do
  click_content "$window" 360 366 || fail "v1's installer window went away"
  await_true 15 has_size "$window" 440x550 && break
done
has_size "$window" 440x550 || fail "the options panel did not open"
click_content "$window" 150 451
focus_keys "$window"
for _ in $(seq 1 40); do xdotool key BackSpace; done
xdotool type --delay 30 "$typed_dir"
press_install "$window" "$dir"
await_true 150 test -f "$dir/uninstall.exe" || fail "v1's installation did not finish"
press_use_now "$window" 'upgrade\Lirvox\Lirvox.exe'
end_product
[ -f "$dir/legacy/old-voice.bin" ] && [ -f "$dir/docs/旧版说明.txt" ] || fail "v1's own files are missing"

# What the user made: a file in the directory, files in the data folders.
echo mine >"$dir/my-notes.txt"
for data in DSP/user luyin zvrvc; do
  mkdir -p "$dir/$data" && echo mine >"$dir/$data/made-by-use.txt"
done

# ---- v2, straight from its welcome page -------------------------------------------------------
"$WINE_RUN" "$V2" </dev/null >/dev/null 2>&1 &
installer_pid=$!
window=$(wait_window 300 "Lirvox 安装程序" "$installer_pid") || fail "v2's installer window did not appear"
has_size "$window" 440x420 || fail "v2's window opened with the options panel"
# The directory exists already: the press that counts shows in the file only v2 brings.
started=
zv_deadline 60
until zv_deadline_over; do
  click_content "$window" 210 288 || fail "v2's installer window went away"
  await_true 3 test -f "$dir/docs/新功能.txt" && { started=1; break; }
done
[ -n "$started" ] || fail "v2 was not unpacked into v1's directory"
press_use_now "$window" 'upgrade\Lirvox\Lirvox.exe'
end_product

# ---- what the machine holds -------------------------------------------------------------------
[ -e "$install_dir/Lirvox" ] && fail "v2 went to the configured default instead of v1's directory"
[ -e "$dir/legacy/old-voice.bin" ] && fail "v1's dropped voice model is still there"
[ -e "$dir/legacy" ] && fail "v1's own folder is still there: $(ls -A "$dir/legacy")"
[ -e "$dir/docs/旧版说明.txt" ] && fail "v1's dropped note is still there"
while IFS= read -r -d '' file; do
  rel=${file#"$v2_release"/}
  case $rel in "ZV VST/"*) continue ;; esac  # moved on into the common VST3 folder
  cmp -s "$file" "$dir/$rel" || fail "v2's file $rel missing or different"
done < <(find "$v2_release" -type f -print0)
[ "$(cat "$dir/my-notes.txt" 2>/dev/null)" = mine ] || fail "the user's file was touched"
for data in DSP/user luyin zvrvc; do
  [ "$(cat "$dir/$data/made-by-use.txt" 2>/dev/null)" = mine ] || fail "$data was touched"
done

registry=$(export_key "$uninstall_key" "$export_file") || fail "the uninstall key is not registered"
for value in '"DisplayVersion"="5.60"' '"InstallLocation"="D:\\upgrade\\Lirvox"' \
             '"UninstallString"="\"D:\\upgrade\\Lirvox\\uninstall.exe\" /uninstall"'; do
  grep -qxF "$value" <<<"$registry" || fail "registry value $value missing; the key holds: $registry"
done
links=$(find "$user_dir/Desktop" "$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs" \
          -iname '*.lnk' -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ')
[ "$links" = "Lirvox.lnk Lirvox/Lirvox.lnk Lirvox/卸载Lirvox.lnk " ] || fail "the shortcuts are: $links"

# ---- v2 uninstalled through its window --------------------------------------------------------
"$WINE_RUN" 'D:\upgrade\Lirvox\uninstall.exe' /uninstall </dev/null >/dev/null 2>&1 &
uninstaller_pid=$!
window=$(wait_window 300 "Lirvox 安装程序" "$uninstaller_pid") || fail "the uninstaller window did not appear"
card=540
use_window "$window" "$card"
reasons='400 110 20 110'
stars='150 32 205 254'
shot .blank && convert "$SHOTS/.blank.png" -fill black -colorize 100 "$SHOTS/.blank.png"
await_change 01-feedback .blank 2000 "$reasons" && hold_still 01-feedback "$reasons" ||
  fail "the feedback page was not drawn"
# The first reason {34, 112, 206, 132}, the fourth star {285, 244, 315, 276}, "提交并继续"
# {170, 316, 370, 360}, then on the retention page "继续卸载" {170, 264, 370, 308}.
click_content "$window" 120 122 "$card"
await_change 02-reason 01-feedback 40 "$reasons" && hold_still 02-reason "$reasons" ||
  fail "the reason was not chosen"
click_content "$window" 300 260 "$card"
await_change 03-rated 02-reason 100 "$stars" && hold_still 03-rated "$stars" || fail "the stars did not light"
click_content "$window" 270 338 "$card"
await_change 04-retention 03-rated 3000 "$reasons" && hold_still 04-retention "$reasons" ||
  fail "the retention page did not come"
click_content "$window" 270 286 "$card"
await_true 60 eval '! test -f "$dir/Lirvox.exe"' || fail "the removal did not start"
await_colour 05-done 270 262 'r - g > 80' || fail "the done page did not come"
press_done_close "$window" "$uninstaller_pid"
wait "$uninstaller_pid"
uninstaller_pid=

expect_removed "$dir"
echo "upgraded v1 to v2 in place, the stale files removed, the user's kept; v2 uninstalled to nothing"
