#!/usr/bin/env bash
# Unattended installation and removal as deployment tools run them: a table of command lines,
# each with its whole exit code, what it leaves on the machine and whether a window appeared
# (the display's window list, watched for the whole run); then the silent removal read back
# from the registration's QuietUninstallString and run as a script runs it, with a listener on
# the installer's feedback host that must see nothing.
# Both runs of that removal write a log (/LOG), which is read back. KEY_FILE holds the
# installer's payload key, which no log may hold.
# Usage: unattended_test.sh WINE_RUN PREFIX INSTALLER FAILING_INSTALLER RUN_TO_END PORT KEY_FILE
set -u
WINE_RUN=${1:?} PREFIX=${2:?} INSTALLER=${3:?} FAILING=${4:?} RUN_TO_END=${5:?} PORT=${6:?}
KEY_FILE=${7:?}
. "$(cd "$(dirname "$0")/../harness" && pwd)/window_driver.sh"

drive_d="$(dirname "$PREFIX")/wine-drive-d"
desktop_link="$user_dir/Desktop/Lirvox.lnk"
work=$(mktemp -d)
listener_pid=
first_pid=

finish() {
  [ -n "$listener_pid" ] && kill "$listener_pid" 2>/dev/null
  [ -n "$first_pid" ] && end_run "$first_pid"
  clean_up
  rm -rf "$work"
}
trap finish EXIT

windows_path() { winepath -w "$1" 2>/dev/null; }
installer_w=$(windows_path "$INSTALLER")
failing_w=$(windows_path "$FAILING")
[ -n "$installer_w" ] && [ -n "$failing_w" ] || fail "winepath gave no Windows paths"

# The visible windows of setups (other tests may show windows of their own on the display).
visible_windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    if window_of "$id" LirvoxSetup.exe || window_of "$id" uninstall.exe; then echo "$id"; fi
  done | sort
}

# Runs the Windows command line $1 to its end through RUN_TO_END; sets CODE (the whole exit
# code) and NEW_WINDOWS (visible X windows that were not there before it started).
run_watched() {
  printf '%s' "$1" >"$work/command.txt"
  local before now appeared job
  before=$(visible_windows)
  "$WINE_RUN" "$RUN_TO_END" "$(windows_path "$work/command.txt")" </dev/null >"$work/out" 2>/dev/null &
  job=$!
  NEW_WINDOWS=
  while kill -0 "$job" 2>/dev/null; do
    now=$(visible_windows)
    appeared=$(comm -13 <(echo "$before") <(echo "$now"))
    [ -n "$appeared" ] && NEW_WINDOWS="$NEW_WINDOWS $appeared"
    sleep 0.05
  done
  wait "$job"
  CODE=$(tr -d '\r' <"$work/out" | tail -n 1)
}

# The value $1 of the uninstall registration as text, or nothing.
registry_value() {
  local text
  text=$(export_key "$uninstall_key" "$work/key.reg") || return 1
  grep "^\"$1\"=\"" <<<"$text" | sed "s/^\"$1\"=\"//; s/\"\$//; s/\\\\\"/\"/g; s/\\\\\\\\/\\\\/g"
}
registered() { wine reg query "$uninstall_key" </dev/null >/dev/null 2>&1; }

# Linux path of a directory below D:.
on_d() { local rel=${1#D:\\}; echo "$drive_d/${rel//\\//}"; }

# One case: NAME, COMMAND LINE (after the program), expected code, then expectations among
# files (the release is there), nothing (no release file, no registration), desktop/nodesktop,
# vst3/novst3, window/nowindow. DIR is the Windows directory the case installs into.
check_case() {
  local name=$1 program=$2 arguments=$3 code=$4 dir=$5
  shift 5
  remove_installation
  run_watched "\"$program\" $arguments"
  [ "$CODE" = "$code" ] || fail "$name: exit code $CODE, expected $code"
  local target
  target=$(on_d "$dir")
  for expect in "$@"; do
    case $expect in
      files)
        [ -f "$target/Lirvox.exe" ] && [ -f "$target/uninstall.exe" ] ||
          fail "$name: the release is not in $target"
        value=$(registry_value InstallLocation) || true
        [ "$value" = "$dir" ] || fail "$name: InstallLocation is '$value'"
        value=$(registry_value QuietUninstallString) || true
        [ "$value" = "\"$dir\\uninstall.exe\" /uninstall /S" ] ||
          fail "$name: QuietUninstallString is '$value'"
        [ -f "$start_menu/Lirvox.lnk" ] && [ -f "$start_menu/卸载Lirvox.lnk" ] ||
          fail "$name: the start-menu links are missing"
        ;;
      nothing)
        [ -e "$target/Lirvox.exe" ] && fail "$name: release files were written"
        registered && fail "$name: the product was registered"
        [ -e "$start_menu" ] && fail "$name: start-menu links were made"
        ;;
      desktop) [ -f "$desktop_link" ] || fail "$name: no desktop shortcut" ;;
      nodesktop) [ -e "$desktop_link" ] && fail "$name: a desktop shortcut was made" ;;
      vst3) [ -d "$vst3_dir/Lirvox.vst3" ] || fail "$name: the VST3 plug-in is missing" ;;
      novst3) [ -e "$vst3_dir/Lirvox.vst3" ] && fail "$name: the VST3 plug-in was copied" ;;
      window) [ -n "$NEW_WINDOWS" ] || fail "$name: no window appeared" ;;
      nowindow) [ -z "$NEW_WINDOWS" ] || fail "$name: windows appeared:$NEW_WINDOWS" ;;
    esac
  done
  echo "ok: $name ($CODE)"
}

blanks='D:\沃澜网络\无人 值守 安装'
long="D:\\沃澜网络\\$(printf 'x%.0s' $(seq 1 228))"

check_case "Chinese path with blanks" "$installer_w" "/S /DIR=\"$blanks\"" 0 "$blanks" \
  files desktop vst3 nowindow
check_case "/D= form, last on the line" "$installer_w" '/VERYSILENT /nodesktop /D=D:\沃澜网络\D 形式' \
  0 'D:\沃澜网络\D 形式' files nodesktop vst3 nowindow
check_case "/NODESKTOP /NOVST3" "$installer_w" '/S /NODESKTOP /NOVST3 "/DIR=D:\沃澜网络\无选项"' 0 \
  'D:\沃澜网络\无选项' files nodesktop novst3 nowindow
check_case "progress only" "$installer_w" "/SILENT /DIR=\"$blanks\"" 0 "$blanks" files window
check_case "bad switch" "$installer_w" "/S /DIR=\"$blanks\" /BOGUS" 1639 "$blanks" nothing nowindow
check_case "directory too long" "$installer_w" "/S /DIR=$long" 1603 "$long" nothing nowindow
check_case "missing drive" "$installer_w" '/S /DIR=Q:\Lirvox' 1603 'D:\沃澜网络\Lirvox' nothing nowindow
check_case "failing payload" "$failing_w" "/S /DIR=\"$blanks\"" 1603 "$blanks" nowindow
registered && fail "failing payload: the product was registered"

# The product runs from the directory: refused before anything is replaced.
check_case "installed for the running product" "$installer_w" "/S /DIR=\"$blanks\"" 0 "$blanks" files
"$WINE_RUN" "$(on_d "$blanks")/Lirvox.exe" </dev/null >/dev/null 2>&1 &
product_pid=$!
wait_window 300 Lirvox Lirvox.exe >/dev/null || fail "the installed product did not start"
run_watched "\"$installer_w\" /S /DIR=\"$blanks\""
[ "$CODE" = 15618 ] || fail "product running: exit code $CODE, expected 15618"
# The program runs as the launcher's child: the whole run ends, not only the launcher.
end_run "$product_pid"
await_true 15 run_ended "$product_pid" || fail "the product did not end"
product_pid=
echo "ok: product running (15618)"

# A second setup while one runs.
"$WINE_RUN" "$INSTALLER" </dev/null >/dev/null 2>&1 &
first_pid=$!
wait_window 300 "Lirvox 安装程序" "$first_pid" >/dev/null || fail "the first setup showed no window"
run_watched "\"$installer_w\" /S /DIR=\"$blanks\""
[ "$CODE" = 1618 ] || fail "second setup: exit code $CODE, expected 1618"
[ -z "$NEW_WINDOWS" ] || fail "second setup: windows appeared:$NEW_WINDOWS"
end_run "$first_pid"
await_true 15 run_ended "$first_pid" || fail "the first setup did not end"
first_pid=
echo "ok: second setup (1618)"

# ---- the silent removal, as a package manager runs it ----------------------------------------
python3 -c '
import socket, sys
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", int(sys.argv[1])))
server.listen(8)
open(sys.argv[2] + ".ready", "w").close()
while True:
    connection, _ = server.accept()
    open(sys.argv[2], "a").write("request\n")
    connection.close()
' "$PORT" "$work/requests" </dev/null >/dev/null 2>&1 &
listener_pid=$!
await_true 10 test -f "$work/requests.ready" || fail "the listener did not start"

logs="$PREFIX/drive_c/zv 日志"
rm -rf "$logs"
mkdir -p "$logs"
check_case "installed for the removal" "$installer_w" \
  "/S /DIR=\"$blanks\" /LOG=\"C:\\zv 日志\\安装.log\"" 0 "$blanks" files desktop
quiet=$(registry_value QuietUninstallString)
run_watched "$quiet /LOG=\"C:\\zv 日志\\卸载.log\""
[ "$CODE" = 0 ] || fail "silent removal: exit code $CODE, expected 0"
[ -z "$NEW_WINDOWS" ] || fail "silent removal: windows appeared:$NEW_WINDOWS"
target=$(on_d "$blanks")
await_true 60 eval '! test -e "$target"' || fail "the directory is still there: $(ls -A "$target")"
registered && fail "the registration is still there"
[ -e "$desktop_link" ] && fail "the desktop shortcut is still there"
[ -e "$start_menu" ] && fail "the start-menu folder is still there"
[ -e "$work/requests" ] && fail "the silent removal sent a request"
echo "ok: silent removal from QuietUninstallString"

# The logs: UTF-8 with a byte-order mark, the steps, the exit code; not the payload key, and the
# profile written as %USERPROFILE% (the shortcuts lie in it).
profile_w=$(windows_path "$user_dir")
key=$(head -c 32 "$KEY_FILE")
check_log() {
  local file=$1
  shift
  [ -f "$file" ] || fail "no log $file"
  [ "$(head -c 3 "$file" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$file has no byte-order mark"
  iconv -f UTF-8 -t UTF-8 "$file" >/dev/null 2>&1 || fail "$file is no valid UTF-8"
  for step in "$@"; do
    grep -qF -- "$step" "$file" || fail "$file lacks '$step': $(cat "$file")"
  done
  grep -qE '^(\xEF\xBB\xBF)?[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:.]{12} ' "$file" ||
    fail "$file has no timestamped lines"
  grep -qF -- "$key" "$file" && fail "$file holds the payload key"
  grep -qiF -- "$profile_w" "$file" && fail "$file names the profile path $profile_w"
  echo "ok: log $(basename "$file")"
}
check_log "$logs/安装.log" "Lirvox" "installer" "command line: " "Windows: " "elevated: " \
  "installation directory: $blanks" "payload unpacked: ok" "release files verified: ok" \
  "uninstall.exe written: ok" "registered" "VST3 plug-in deployed" \
  'shortcut %USERPROFILE%\Desktop\Lirvox.lnk: ok' "卸载Lirvox.lnk: ok" "exit code 0"
check_log "$logs/卸载.log" "uninstaller" "registered location: $blanks" "shortcuts deleted" \
  "registration deleted: ok" "cleanup script started" "exit code 0"

# Nothing left to remove: the same command again.
mkdir -p "$target"
cp "$INSTALLER" "$target/uninstall.exe"
run_watched "$quiet"
[ "$CODE" = 1605 ] || fail "removal without a registration: exit code $CODE, expected 1605"
echo "ok: nothing to remove (1605)"

# The removal that shows its progress and closes by itself.
rm -rf "$target"
check_case "installed for the progress-only removal" "$installer_w" "/S /DIR=\"$blanks\"" 0 "$blanks" files
run_watched "\"$blanks\\uninstall.exe\" /uninstall /SILENT"
[ "$CODE" = 0 ] || fail "progress-only removal: exit code $CODE, expected 0"
[ -n "$NEW_WINDOWS" ] || fail "progress-only removal: no window appeared"
await_true 60 eval '! test -e "$target"' || fail "the directory is still there: $(ls -A "$target")"
registered && fail "progress-only removal: the registration is still there"
[ -e "$work/requests" ] && fail "the progress-only removal sent a request"
echo "ok: progress-only removal"
echo "unattended: all cases passed"
