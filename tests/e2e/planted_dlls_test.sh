#!/usr/bin/env bash
# DLL planting: the installer, started from a downloads folder, and the uninstaller, started in
# its installation folder as the elevated restart starts it, each beside DLLs named like those
# the programs and the system DLLs under them load. Every planted DLL leaves a marker when a
# process loads it and forwards to the prefix's own DLL, and Wine is told to prefer them, as
# Windows prefers any file beside the program that is not a KnownDLL. A small program importing
# them shows first that the planted DLLs do get loaded; then both windows must come up and close
# normally and no marker may appear. shcore and version are planted too but not judged: Wine's
# shlwapi and user32 import them, so Wine loads them before the program's own code runs; on
# Windows shcore is a KnownDLL and user32 does not import version.dll.
# Usage: planted_dlls_test.sh WINE_RUN PREFIX INSTALLER CLOSE_PROGRAM WORK
set -u
WINE_RUN=${1:?} PREFIX=${2:?} INSTALLER=${3:?} CLOSE_PROGRAM=${4:?} WORK=${5:?}
. "$(cd "$(dirname "$0")/../harness" && pwd)/window_driver.sh"
# Nothing is installed here: keep the shared installation of the other tests.
trap 'for pid in $started; do end_run "$pid"; done' EXIT
started=

planted=(d2d1 dwrite windowscodecs bcrypt winhttp version uxtheme dwmapi d3d11 dxgi shcore)
wine_only=" shcore version "
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$WORK"
downloads="$WORK/Downloads" installed="$WORK/Lirvox"
mkdir -p "$downloads" "$installed" "$WORK/control"
python3 "$here/make_planted_dlls.py" --system32 "$PREFIX/drive_c/windows/system32" \
  --out "$WORK/control" --work "$WORK/sources" "${planted[@]}" || fail "the planted DLLs could not be built"
cp "$WORK/control"/*.dll "$downloads/" && cp "$WORK/control"/*.dll "$installed/"
cp "$INSTALLER" "$downloads/LirvoxSetup.exe"
python3 -c '
import sys
sys.path.insert(0, sys.argv[3])
from pe_resources import read_resources
with open(sys.argv[1], "rb") as source, open(sys.argv[2], "wb") as target:
    target.write(read_resources(source.read())[(10, 6)])
' "$INSTALLER" "$installed/uninstall.exe" "$here/../packaging" || fail "the embedded uninstaller could not be read"

# The control: imports four of the planted DLLs the way the programs used to.
cat >"$WORK/sources/control.c" <<'C'
#include <windows.h>
#include <bcrypt.h>
#include <winhttp.h>
#include <winver.h>
#include <dwmapi.h>
int main(void) {
  BOOL composed = FALSE;
  DwmIsCompositionEnabled(&composed);
  WinHttpCloseHandle(NULL);
  BCryptCloseAlgorithmProvider(NULL, 0);
  return (int)GetFileVersionInfoSizeW(L"kernel32.dll", NULL) == -1;
}
C
x86_64-w64-mingw32-gcc -s -o "$WORK/control/control.exe" "$WORK/sources/control.c" \
  -lbcrypt -lwinhttp -lversion -ldwmapi || fail "the control program could not be built"

# Services booted with the harness's own settings first, so that only our programs see these.
"$WINE_RUN" cmd.exe /c exit </dev/null >/dev/null 2>&1
planted_overrides="$(IFS=,; echo "${planted[*]}")=n,b"
overrides="$WINEDLLOVERRIDES;$planted_overrides"
windows_path() { echo "Z:${1//\//\\}"; }
# The DLLs whose marker lies in folder $1, in lower case (Wine names a module as it was asked for).
markers() {
  (cd "$1" && ls -- *.loaded 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/\.dll\.loaded$//' | sort | tr '\n' ' ')
}

WINEDLLOVERRIDES=$overrides wine "$WORK/control/control.exe" </dev/null >/dev/null 2>&1
loaded=" $(markers "$WORK/control")"
for name in bcrypt winhttp version dwmapi; do
  [[ $loaded == *" $name "* ]] || fail "a program importing $name.dll did not load the planted one (markers: $(markers "$WORK/control")); the test would prove nothing"
done

# Starts $1 with the arguments $2..., waits for its window, closes it and waits for its end.
run_beside_planted() {
  local program=$1 pid window
  shift
  # Through the launcher: on a busy machine Wine's own exit status of the program can read 137.
  ZV_DLL_OVERRIDES=$planted_overrides "$WINE_RUN" "$program" "$@" </dev/null >/dev/null 2>&1 &
  pid=$!
  started="$started $pid"
  window=$(wait_window 300 "Lirvox 安装程序" "$pid") || fail "no window of $program beside the planted DLLs"
  "$WINE_RUN" "$CLOSE_PROGRAM" "$(windows_path "$program")" </dev/null >/dev/null 2>&1 ||
    fail "the window of $program did not close"
  wait "$pid"
  local status=$?
  # Closed before its end: cancelled, 1602, of which Wine hands the Unix parent the low 8 bits.
  [ "$status" -eq $((1602 & 255)) ] || fail "$program ended with code $status"
  started=${started% $pid}  # ended: its number may soon be another process's
}

judged() {
  local found=$1 name result=
  for name in $found; do
    [[ $wine_only == *" $name "* ]] || result="$result $name"
  done
  echo "$result"
}

# Both runs are reported before the verdict.
failures=
check_folder() {
  local folder=$1 what=$2 loaded
  loaded=$(markers "$folder")
  echo "$what: markers: ${loaded:-none}"
  [ -z "$(judged "$loaded")" ] || failures="$failures; $what loaded from its folder:$(judged "$loaded")"
}
run_beside_planted "$downloads/LirvoxSetup.exe"
check_folder "$downloads" "installer in a downloads folder"
run_beside_planted "$installed/uninstall.exe" /uninstall /elevated
check_folder "$installed" "uninstaller in its installation folder (/uninstall /elevated)"
[ -z "$failures" ] || fail "${failures#; }"
echo "PASS"
