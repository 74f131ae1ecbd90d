#!/usr/bin/env bash
# An installation killed half-way, as a crash or a power cut would end it: SIGKILL to the setup's
# Wine process while it unpacks thousands of small files. Its journal stays behind; the next
# start must undo the attempt before its window shows, and the installation made then, followed
# by its silent removal, must leave the machine as it was: a folder of the user's that held the
# installation, with a file of the user's in it, byte for byte; no registration, product key,
# link, plug-in copy or journal.
# Usage: killed_journey_test.sh WINE_RUN PREFIX INSTALLER RUN_TO_END
set -u
WINE_RUN=${1:?} PREFIX=${2:?} INSTALLER=${3:?} RUN_TO_END=${4:?}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../harness/window_driver.sh"
. "$here/../harness/screens.sh"

title="Lirvox 安装程序"
product_dir="$install_dir/Lirvox"
SHOTS=$(mktemp -d)
run_pid=

killed_clean_up() {
  [ -n "$run_pid" ] && end_run "$run_pid"
  clean_up
  remove_user_state
  rm -rf "$SHOTS"
}
trap killed_clean_up EXIT

journals() { ls "$user_dir"/AppData/Local/ZvSetup-*.journal 2>/dev/null; }
voice_files() { find "$product_dir/DSP/voices" -type f 2>/dev/null | wc -l; }

# What the attempt may touch: the folder that holds the installation (contents by hash), the
# plug-in places, the links, the journals and the product's registry keys.
snapshot() {
  (cd "$install_dir" && find . -mindepth 1 -printf '%y %p\n' | sort && find . -type f -exec sha256sum {} + | sort)
  find "$vst3_dir" "$per_user_vst3" "$user_dir/Desktop/Lirvox.lnk" \
    "$start_menu" 2>/dev/null
  journals
  wine reg query "$uninstall_key" </dev/null 2>/dev/null | tr -d '\r'
  wine reg query "$product_key" /s </dev/null 2>/dev/null | tr -d '\r'
}

# The setup's own process among those of run $1 (not its launcher).
setup_process() {
  local proc name
  name=$(basename "$INSTALLER")
  for proc in /proc/[0-9]*; do
    [ "${proc#/proc/}" = "$1" ] && continue
    of_run "${proc#/proc/}" "$1" || continue
    tr '\0' ' ' <"$proc/cmdline" 2>/dev/null | grep -qF "$name" || continue
    tr '\0' ' ' <"$proc/cmdline" 2>/dev/null | grep -q run_child && continue
    echo "${proc#/proc/}"
    return 0
  done
  return 1
}

remove_installation
remove_user_state
mkdir -p "$install_dir"
printf '我的录音清单\r\n' >"$install_dir/录音清单.txt"
before=$(snapshot)

# ---- the attempt, killed during its unpacking ------------------------------------------------
"$WINE_RUN" "$INSTALLER" </dev/null >/dev/null 2>&1 &
run_pid=$!
window=$(wait_window 300 "$title" "$run_pid") || fail "the installer window did not appear"
press_install "$window" "$product_dir"
await_true 120 eval '[ "$(voice_files)" -ge 20 ]' || fail "the unpacking wrote nothing"
[ -e "$product_dir/uninstall.exe" ] && fail "the installation got past its unpacking before the kill"
setup=$(setup_process "$run_pid") || fail "the setup's process was not found"
kill -KILL "$setup"
await_true 60 eval '! kill -0 "$setup" 2>/dev/null' || fail "the killed setup is still there"
end_run "$run_pid"
await_true 60 run_ended "$run_pid" || fail "the killed run did not end"
wait "$run_pid" 2>/dev/null
run_pid=
echo "killed with $(voice_files) files unpacked"
[ -n "$(journals)" ] || fail "the killed attempt left no journal"
[ -d "$product_dir" ] || fail "the killed attempt left nothing to undo"

# ---- the next start undoes it before its window shows, then installs --------------------------
"$WINE_RUN" "$INSTALLER" </dev/null >/dev/null 2>&1 &
run_pid=$!
window=$(wait_window 300 "$title" "$run_pid") || fail "the installer window did not appear again"
[ -e "$product_dir" ] && fail "the killed attempt's files were still there when the window showed"
[ -n "$(journals)" ] && fail "the journal was still there when the window showed"
[ "$(snapshot)" = "$before" ] || fail "the undo did not restore the machine: $(diff <(echo "$before") <(snapshot) | head -n 5)"
use_window "$window" 420
press_install "$window" "$product_dir"
await_true 300 test -f "$product_dir/uninstall.exe" || fail "the installation did not finish"
# The finish page: the left end of "立即使用" shows the primary colour. Its close cross ends the
# installer without a question.
await_seconds=300 await_colour 01-finish 100 278 'b - g > 80' || fail "the finish page did not come"
zv_deadline 120
while kill -0 "$run_pid" 2>/dev/null; do
  zv_deadline_over && fail "the installer did not close from its finish page"
  click_content "$window" 391 29
  await_true 5 eval '! kill -0 "$run_pid" 2>/dev/null'
done
wait "$run_pid"
status=$?
run_pid=
[ "$status" -eq 0 ] || fail "the installation after the undo ended with exit code $status"
[ -z "$(journals)" ] || fail "the finished installation left its journal"

# ---- its silent removal, then the machine as before -------------------------------------------
printf '"%s" /S' "$(winepath -w "$product_dir/uninstall.exe" 2>/dev/null)" >"$SHOTS/command.txt"
"$WINE_RUN" "$RUN_TO_END" "$(winepath -w "$SHOTS/command.txt" 2>/dev/null)" 900000 \
  </dev/null >"$SHOTS/out" 2>/dev/null || true
code=$(tr -d '\r' <"$SHOTS/out" | tail -n 1)
[ "$code" = 0 ] || fail "the silent removal ended with exit code '$code'"
expect_removed "$product_dir"
[ "$(snapshot)" = "$before" ] || fail "install and removal after the undo changed the machine: $(diff <(echo "$before") <(snapshot) | head -n 5)"
echo "killed journey done: the next start undid the killed attempt; installed and removed, the machine is as it was"
