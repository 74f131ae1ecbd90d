#!/usr/bin/env bash
# A user quits a running installation through the real window: "立即安装", the close cross while
# the files are still being unpacked, the question "退出安装" read and answered "是", and the
# installer's end with 1602 (cancelled by the user); then the machine must hold nothing of the
# attempt. The installer carries thousands of small files more than the sample, so that its
# unpacking is still running when the question is answered on any machine.
# RUN_TO_END runs the installer and prints its whole exit code (a shell sees only 8 bits);
# PROBE reads and answers the message box, which xdotool cannot read.
# Usage: cancel_journey_test.sh WINE_RUN PREFIX INSTALLER RUN_TO_END PROBE FILE_COUNT
set -u
WINE_RUN=${1:?} PREFIX=${2:?} INSTALLER=${3:?} RUN_TO_END=${4:?} PROBE=${5:?} FILE_COUNT=${6:?}
. "$(cd "$(dirname "$0")/../harness" && pwd)/window_driver.sh"

title="Lirvox 安装程序"
caption="退出安装"
product_dir="$install_dir/Lirvox"
work=$(mktemp -d)
run_pid=

cancel_clean_up() {
  [ -n "$run_pid" ] && end_run "$run_pid"
  clean_up
  remove_user_state
  rm -rf "$work"
}
trap cancel_clean_up EXIT

probe() { "$WINE_RUN" "$PROBE" "$@" </dev/null 2>/dev/null; }

# Waits up to $1 tenths of a second for the question of this run's installer.
question_shown() { wait_window "$1" "$caption" "$run_pid" >/dev/null; }
voice_files() { find "$product_dir/DSP/voices" -type f 2>/dev/null | wc -l; }

remove_installation
remove_user_state
[ -d "$product_dir" ] && fail "an earlier installation could not be removed"

printf '"%s"' "$(winepath -w "$INSTALLER" 2>/dev/null)" >"$work/command.txt"
"$WINE_RUN" "$RUN_TO_END" "$(winepath -w "$work/command.txt" 2>/dev/null)" 900000 \
  </dev/null >"$work/out" 2>/dev/null &
run_pid=$!
window=$(wait_window 300 "$title" "$run_pid") || fail "the installer window did not appear"

# The press that starts the installation creates the directory at once; the close cross is
# centred 29 DIPs from the right edge, 29 from the top, on the progress page as on the welcome page.
press_install "$window" "$product_dir"
zv_deadline 60
until zv_deadline_over; do
  click_content "$window" 391 29 || fail "the installer window went away"
  question_shown 50 && break
done
question_shown 1 || fail "the close cross brought no question"
# While the question is open the installation is not moved on: nothing beyond the unpacking may
# have started yet, or "是" would be weighed against an installation that has ended.
unpacked=$(voice_files)
[ -e "$product_dir/uninstall.exe" ] && fail "the installation had got past its unpacking before the question"
text=$(probe text "$caption" 60000) || fail "the question cannot be read"
[ "$text" = "安装尚未完成，确定要退出吗？" ] || fail "the question says \"$text\""
probe yes "$caption" 60000 || fail "是 did not close the question"
echo "question answered with $unpacked of $FILE_COUNT added files unpacked"

# The jobs stop, the attempt is undone (thousands of files), the window goes, the process ends.
await_true 300 eval '! kill -0 "$run_pid" 2>/dev/null' || fail "the installer is still running after 是"
wait "$run_pid"
run_pid=
code=$(tr -d '\r' <"$work/out" | tail -n 1)
[ "$code" = 1602 ] || fail "the installer ended with exit code '$code', expected 1602"

# Nothing of the attempt: no file, folder, registration, link, plug-in copy, record or journal.
leftover=$(find "$install_dir" -mindepth 1 2>/dev/null | head -n 3 | tr '\n' ' ')
[ -z "$leftover" ] || fail "the undone attempt left $leftover"
wine reg query "$uninstall_key" </dev/null >/dev/null 2>&1 && fail "the cancelled attempt registered the product"
wine reg query "$product_key" </dev/null >/dev/null 2>&1 && fail "the cancelled attempt left the product's own key"
[ -e "$vst3_dir/Lirvox.vst3" ] && fail "the cancelled attempt deployed the plug-in to the common folder"
[ -e "$per_user_vst3" ] && fail "the cancelled attempt deployed the plug-in to the user's folder"
[ -e "$user_dir/Desktop/Lirvox.lnk" ] && fail "the cancelled attempt made a desktop shortcut"
[ -e "$start_menu" ] &&
  fail "the cancelled attempt made the start-menu folder"
ls "$user_dir"/AppData/Local/ZvSetup-*.journal >/dev/null 2>&1 && fail "the attempt's journal is left"
echo "cancel journey done: 是 during the unpacking ended the installer with 1602 and left nothing"
