# Sourced by the tests that click through the sample installer's and uninstaller's real windows
# with xdotool: WINE_RUN and PREFIX must be set. Provides the paths of what an installation
# writes into the prefix, window lookup, clicks at content points, and the clean-up.
HARNESS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$HARNESS/wine-env.sh" "$PREFIX"
. "$HARNESS/display.sh"
. "$HARNESS/deadline.sh"
zv_ensure_display "${ZV_XVFB_DIR:-$(dirname "$PREFIX")/xvfb}"

install_dir="$(dirname "$PREFIX")/wine-drive-d/沃澜网络"
vst3_dir="$PREFIX/drive_c/Program Files/Common Files/VST3/ZV VST"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\{5E1A7C30-94B2-4F6D-8C11-07D3B9A2E4F8}'
product_key='HKCU\Software\沃澜网络\Lirvox'
# The prefix's own user (not Public): where the links, the per-user plug-in and the journals go.
user_dir=$(ls -d "$PREFIX"/drive_c/users/* 2>/dev/null | grep -v /Public | head -n 1)
per_user_vst3="$user_dir/AppData/Local/Programs/Common/VST3/ZV VST"
start_menu="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Lirvox"
installer_pid= product_pid=

fail() { echo "FAIL: $*" >&2; exit 1; }

# export_key KEY FILE: the key's values as UTF-8 lines (.reg text) on standard output, written
# to FILE on the way; fails when the key is not there. A new Wine process now and then dies
# while it starts, so the export is tried three times before the key counts as missing.
export_key() {
  local attempt
  for attempt in 1 2 3; do
    rm -f "$2"
    if wine reg export "$1" "$(winepath -w "$2" 2>/dev/null)" /y </dev/null >/dev/null 2>&1; then
      iconv -f UTF-16LE -t UTF-8 "$2" | sed '1s/^\xEF\xBB\xBF//; s/\r$//'
      return 0
    fi
  done
  return 1
}

remove_installation() {
  rm -rf "$install_dir" "$vst3_dir/Lirvox.vst3"
  rmdir "$vst3_dir" "$(dirname "$vst3_dir")" 2>/dev/null
  local profile
  for profile in "$PREFIX"/drive_c/users/*; do
    rm -f "$profile/Desktop/Lirvox.lnk"
    rm -rf "$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Lirvox"
  done
  wine reg delete "$uninstall_key" /f </dev/null >/dev/null 2>&1
}

# What an attempt may leave besides the installation: the per-user plug-in, the journals of an
# interrupted attempt and the product's own key.
remove_user_state() {
  rm -rf "$per_user_vst3" "$user_dir"/AppData/Local/ZvSetup-*.journal
  wine reg delete "$product_key" /f </dev/null >/dev/null 2>&1
}

# True when process $1 is $2 or was started, directly or not, by the wine-run whose process id
# is $2 (wine-run marks its program with ZV_RUN_ID; the program is a child of its launcher).
of_run() {
  [ "$1" = "$2" ] || grep -qxzF "ZV_RUN_ID=$2" "/proc/$1/environ" 2>/dev/null
}

# True while $1 is a background job of this script that has not ended: once it has, its number
# may be any other program's.
running_job() { jobs -rp | grep -qxF "$1"; }

# Ends the wine-run whose process id is $1 (a job of this script), with every process it
# started; once the wine-run has ended, only those of its processes that are still there.
end_run() {
  local proc
  running_job "$1" && kill "$1" 2>/dev/null
  for proc in /proc/[0-9]*; do
    grep -qxzF "ZV_RUN_ID=$1" "$proc/environ" 2>/dev/null && kill "${proc#/proc/}" 2>/dev/null
  done
  return 0
}

# True when no process of the wine-run whose process id is $1 is left: a program of the run can
# outlive its launcher a moment after end_run, and holds what it held (the setup's lock) until it
# has gone.
run_ended() {
  local proc
  for proc in /proc/[0-9]*; do
    of_run "${proc#/proc/}" "$1" && return 1
  done
  return 0
}

clean_up() {
  [ -n "$product_pid" ] && kill "$product_pid" 2>/dev/null
  [ -n "$installer_pid" ] && end_run "$installer_pid"
  remove_installation
}
trap clean_up EXIT

# Waits up to $1 seconds (stretched on a busy machine, see deadline.sh) for the command $2... to
# succeed.
await_true() {
  local zv_until zv_base zv_stretched
  zv_deadline "$1"
  shift
  until "$@"; do
    zv_deadline_over && return 1
    sleep 0.1
  done
}

# True when the X window $1 belongs to $2: the process id of a wine-run (see of_run), or a text in
# the command line of the window's process (Wine puts the Windows path of the program first).
# Test programs of their own show windows with the installer's title on the same display.
window_of() {
  local pid
  pid=$(xdotool getwindowpid "$1" 2>/dev/null) || return 1
  case $2 in
    *[!0-9]*) tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | head -n 1 | grep -qF "$2" ;;
    *) of_run "$pid" "$2" ;;
  esac
}

# Waits up to $1 tenths of a second (stretched on a busy machine) for the shown window named
# exactly $2 of $3 (see window_of); prints its id.
wait_window() {
  local name=$2 owner=$3 id zv_until zv_base zv_stretched
  zv_deadline $(( ($1 + 9) / 10 ))
  until zv_deadline_over; do
    # Wine creates the X window of a layered window anew, with an alpha visual, when the first
    # frame arrives; the first one is never mapped and goes away (seconds later on a new prefix).
    for id in $(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null); do
      window_of "$id" "$owner" && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# Prints the id of the window of the program installed as $1 (default the sample's default
# location): other tests start the sample program from folders of their own.
find_product() {
  local id program=${1:-'沃澜网络\Lirvox\Lirvox.exe'}
  for id in $(xdotool search --name '^Lirvox$' 2>/dev/null); do
    window_of "$id" "$program" && { echo "$id"; return 0; }
  done
  return 1
}

# Sets X, Y, WIDTH and HEIGHT to window $1's place on the screen; fails when it has gone
# (xdotool then prints nothing, and the last values would stay).
window_geometry() {
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null) && [ -n "$geometry" ] || return 1
  eval "$geometry"
}

# Clicks the content point ($2, $3) in DIPs of window $1 whose card is $4 DIPs wide (default
# 420): content starts 10 pixels inside the window and scales with the window's width.
click_content() {
  local window=$1 x=$2 y=$3 card=${4:-420} wx wy width
  window_geometry "$window" || return 1
  wx=$X wy=$Y width=$WIDTH
  # Other tests may show windows of their own on the same display.
  xdotool windowraise "$window" 2>/dev/null
  xdotool mousemove "$(awk -v o="$wx" -v w="$width" -v c="$x" -v card="$card" 'BEGIN { printf "%d", o + 10 + c * w / (card + 20) }')" \
                    "$(awk -v o="$wy" -v w="$width" -v c="$y" -v card="$card" 'BEGIN { printf "%d", o + 10 + c * w / (card + 20) }')" \
          click 1 2>/dev/null
}

# Installs the sample by clicking "立即安装" and, on the finish page, "立即使用"; returns once the
# installer has ended with exit code 0 and the installed program runs (its pid in product_pid).
install_through_window() {
  local window product status
  remove_installation
  [ -d "$install_dir" ] && fail "an earlier installation could not be removed"

  "$WINE_RUN" "$INSTALLER" </dev/null >/dev/null 2>&1 &
  installer_pid=$!
  window=$(wait_window 300 "Lirvox 安装程序" "$installer_pid") || fail "the installer window did not appear"
  window_geometry "$window"
  [ "$WIDTH" -eq 440 ] && [ "$HEIGHT" -eq 420 ] || fail "window is ${WIDTH}x$HEIGHT, expected 440x420"

  press_install "$window" "$install_dir/Lirvox"
  press_use_now "$window"
}

# Presses "立即安装" {90, 266, 330, 310} on the welcome page of installer window $1 until the
# installation directory $2 (a Unix path) exists: the press that counts creates it at once. The
# window is mapped just before its first frame publishes the button, so an early press may only
# drag the card; so does a repeated one on the progress page.
press_install() {
  local window=$1 dir=$2 zv_until zv_base zv_stretched
  zv_deadline 60
  until zv_deadline_over; do
    click_content "$window" 210 288 || fail "the installer window went away"
    await_true 2 test -d "$dir" && return 0
  done
  fail "no installation started after the click on 立即安装"
}

# Sets product to the window of the program installed as $1, if there is one.
product_window_found() { product=$(find_product "$1"); }

# Presses "立即使用" {90, 256, 330, 300} on the finish page of installer window $1 until the
# installer has ended (with exit code 0), then waits for the window of the program installed as
# $2 (see find_product); its pid goes to product_pid. While the progress page shows, a press
# there only drags the card.
press_use_now() {
  local window=$1 program=${2:-} status zv_until zv_base zv_stretched
  # The installation may still be running: the finish page comes after it.
  zv_deadline 150
  until zv_deadline_over; do
    click_content "$window" 210 278 || break
    await_true 2 eval '! running_job "$installer_pid"' && break
  done
  await_true 30 eval '! running_job "$installer_pid"' ||
    fail "the installer is still running after 立即使用"
  wait "$installer_pid"
  status=$?
  installer_pid=
  [ "$status" -eq 0 ] || fail "the installer ended with exit code $status"
  # The program starts slowly when the machine is busy.
  await_true 60 product_window_found "$program" || fail "the installed program did not start"
  product_pid=$(xdotool getwindowpid "$product" 2>/dev/null)
}

# Presses "关闭" {195, 256, 345, 300} on the done page of uninstaller window $1 until its process
# $2 has ended.
press_done_close() {
  local window=$1 process=$2 zv_until zv_base zv_stretched
  zv_deadline 30
  until zv_deadline_over; do
    click_content "$window" 270 278 540 || break
    await_true 10 eval '! kill -0 "$process" 2>/dev/null' && break
  done
  kill -0 "$process" 2>/dev/null && fail "the uninstaller is still running after 关闭"
  return 0
}

# Once the uninstaller has ended, the cleanup script removes directory $1 (a Unix path); then
# nothing of the installation may be left: shortcuts, the registration, the script itself.
expect_removed() {
  local dir=$1 user_dir
  await_true 20 eval '! test -d "$dir"' ||
    fail "the installation directory is still there: $(ls -A "$dir")"
  for user_dir in "$PREFIX"/drive_c/users/*; do
    [ -e "$user_dir/Desktop/Lirvox.lnk" ] && fail "the desktop shortcut is still there"
    [ -d "$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Lirvox" ] &&
      fail "the start-menu folder is still there"
  done
  wine reg query "$uninstall_key" </dev/null >/dev/null 2>&1 && fail "the registration is still there"
  ls "$PREFIX"/drive_c/windows/temp/zvuninst_*.bat >/dev/null 2>&1 && fail "the cleanup script is still there"
  return 0
}
