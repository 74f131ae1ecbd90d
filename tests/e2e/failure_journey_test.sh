#!/usr/bin/env bash
# An install that fails, through the real window of an installer whose payload lacks a file of
# its release list: "立即安装", the message box "安装失败" naming the missing file and saying that
# the machine was restored, OK, the welcome page again; then a second press, which unpacks again
# and fails the same way; OK, the close cross, and the installer's end. After each failure the
# machine must hold nothing of the attempt; a picture of every screen goes to SHOTS.
# PROBE is a Windows tool that reads and answers the message box, which xdotool cannot read.
# Usage: failure_journey_test.sh WINE_RUN PREFIX INSTALLER PROBE MISSING_ENTRY SHOTS
set -u
WINE_RUN=${1:?} PREFIX=${2:?} INSTALLER=${3:?} PROBE=${4:?} MISSING=${5:?} SHOTS=${6:?}
. "$(cd "$(dirname "$0")/../harness" && pwd)/window_driver.sh"

title="Lirvox 安装程序"
caption="安装失败"
product_dir="$install_dir/Lirvox"
# The installer's own release list; the missing entry is its last.
listed=$(grep -m 1 '^files=' "$(dirname "$INSTALLER")/config.txt" | sed 's/^files=//; s/\r$//')
IFS=, read -r -a entries <<<"$listed"
[ "${entries[-1]}" = "$MISSING" ] || fail "the installer's release list does not end in $MISSING"
restored=$'\n\n本次安装所做的更改已全部撤销，电脑已恢复到安装前的状态。'
installer_process=

mkdir -p "$SHOTS"
rm -f "$SHOTS"/*.png

# The window's part of the screen: a layered window shows over black without a compositor.
shot() {
  window_geometry "$1" || return 1
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$SHOTS/$2.png" 2>/dev/null
}

# Pixels that differ clearly between two pictures within the area $3 (WxH+X+Y): the page's
# faint floating dots move from frame to frame and stay below the fuzz.
differing_pixels() {
  compare -fuzz 25% -metric AE "$1[$3]" "$2[$3]" null: 2>&1 | cut -d' ' -f1
}

brightness() { convert "$1" -format '%[fx:int(mean*100)]' info: 2>/dev/null; }

probe() { "$WINE_RUN" "$PROBE" "$@" </dev/null 2>/dev/null; }

# The shown X window named $1 of the installer's process (see window_of), looked up anew for
# each use.
installer_window() {
  local id
  for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
    window_of "$id" "$installer_process" && { echo "$id"; return 0; }
  done
  return 1
}
main_window() { installer_window "$title"; }
# The main window, waiting out a moment without one.
current_window() { wait_window 100 "$title" "$installer_process"; }
box_window() { installer_window "$caption"; }

click_main() { click_content "$(current_window)" "$1" "$2"; }

window_size() { window_geometry "$(current_window)" && echo "${WIDTH}x$HEIGHT"; }

# The page's picture, name and slogan: the progress page shows its carousel, title and subtitle
# there instead (some 17000 pixels differ), and the message box, while its X window lasts,
# covers part of it.
welcome_area=400x250+20+20

# True when picture $1, taken now, shows the welcome page as in the first picture; the pixels
# that differ go to changed.
shows_welcome() {
  [ -z "$(box_window)" ] && shot "$(current_window)" "$1" || return 1
  changed=$(differing_pixels "$SHOTS/01-welcome.png" "$SHOTS/$1.png" "$welcome_area")
  [ "${changed:-999999}" -lt 2000 ] 2>/dev/null
}

# Waits until the window shows the welcome page as in the first picture; keeps it as $1.
shot_welcome_again() {
  changed=
  await_true 30 shows_welcome "$1" && return 0
  echo "last picture differs from the welcome page in ${changed:-?} pixels" >&2
  return 1
}

# Takes picture $2 of window $1 until it shows more than black: the window has been drawn.
drawn() { shot "$1" "$2" && [ "$(brightness "$SHOTS/$2.png")" -gt 50 ] 2>/dev/null; }

# Reads the message box, keeps its picture as $2, checks its text is $1 and presses OK.
answer_box() {
  local expected=$1 name=$2 text box
  text=$(probe text "$caption" 60000) || fail "no message box \"$caption\" appeared"
  [ "$text" = "$expected" ] || fail "the message box says \"$text\", expected \"$expected\""
  box=$(wait_window 100 "$caption" "$installer_process") || fail "the message box has no X window"
  # Only a picture for the record: the probe has read the box already.
  await_true 10 drawn "$box" "$name"
  probe ok "$caption" 30000 || fail "OK did not close the message box"
}

# What the machine holds after a failed, undone attempt: nothing of it, not even the folders the
# window made for it before it began, nor its journal.
check_failed_install() {
  [ -e "$install_dir" ] &&
    fail "the undone attempt left $(find "$install_dir" | head -n 3 | tr '\n' ' ')"
  wine reg query "$uninstall_key" </dev/null >/dev/null 2>&1 && fail "a failed install job registered the product"
  [ -e "$vst3_dir/Lirvox.vst3" ] && fail "a failed install job deployed the plug-in"
  for profile in "$PREFIX"/drive_c/users/*; do
    [ -e "$profile/Desktop/Lirvox.lnk" ] && fail "a failed install job made a desktop shortcut"
    [ -e "$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Lirvox" ] &&
      fail "a failed install job made the start-menu folder"
    ls "$profile"/AppData/Local/ZvSetup-*.journal >/dev/null 2>&1 && fail "the attempt's journal is left"
  done
  return 0
}

box_shown() { [ -n "$(box_window)" ]; }

# Presses "立即安装" until the failure's message box shows (the failed attempt is undone so fast
# that the directory may come and go between two looks).
press_until_box() {
  local zv_until zv_base zv_stretched
  zv_deadline 60
  until zv_deadline_over; do
    box_shown && return 0
    click_main 210 288 || fail "the installer window went away"
    await_true 5 box_shown && return 0
  done
  return 1
}
# ---- the first press ------------------------------------------------------------------------
remove_installation
[ -d "$install_dir" ] && fail "an earlier installation could not be removed"

"$WINE_RUN" "$INSTALLER" </dev/null >/dev/null 2>&1 &
installer_pid=$!
installer_process=$installer_pid
wait_window 600 "$title" "$installer_process" >/dev/null || fail "the installer window did not appear"
[ "$(window_size)" = 440x420 ] || fail "window is $(window_size), expected 440x420"
# The window is mapped before its first frame: wait for the white page.
await_true 30 drawn "$(current_window)" 01-welcome || fail "the welcome page is not drawn"

press_until_box || fail "the press on 立即安装 brought no message box"

answer_box "安装包载荷缺失：$MISSING$restored" 02-failure-box
check_failed_install
kill -0 "$installer_pid" 2>/dev/null || fail "the installer ended after the failure"
[ "$(window_size)" = 440x420 ] || fail "after OK the window is $(window_size), expected 440x420"
shot_welcome_again 03-welcome-again || fail "the welcome page did not come back after OK"

# ---- the second press -----------------------------------------------------------------------
# The attempt was undone: the press unpacks again and meets the same gap.
press_until_box || fail "the second press on 立即安装 brought no message box"

answer_box "安装包载荷缺失：$MISSING$restored" 04-failure-box-again
check_failed_install
[ "$(window_size)" = 440x420 ] || fail "after OK the window is $(window_size), expected 440x420"
shot_welcome_again 05-welcome-after-retry || fail "the welcome page did not come back after the retry"

# ---- closing --------------------------------------------------------------------------------
# The close cross is centred 29 DIPs from the right edge, 29 from the top; on the welcome page it
# closes without a question.
installer_ended() { ! kill -0 "$installer_pid" 2>/dev/null; }
zv_deadline 60
until zv_deadline_over; do
  click_main 391 29 || break
  await_true 5 installer_ended && break
done
installer_ended || fail "the installer is still running after the close cross"
wait "$installer_pid"
status=$?
installer_pid=
# Closed after a failure: 1603, of which Wine hands the Unix parent the low 8 bits.
[ "$status" -eq $((1603 & 255)) ] || fail "the installer ended with exit code $status, not 1603"
await_true 10 eval '[ -z "$(main_window)" ]' || fail "the installer window is still there"

remove_installation
[ -e "$install_dir" ] && fail "the installation directory could not be removed"
echo "failure journey done: \"$MISSING\" reported and undone twice, closed; screens in $SHOTS"
