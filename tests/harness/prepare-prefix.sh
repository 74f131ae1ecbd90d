#!/usr/bin/env bash
# Creates the project-local Wine prefix PREFIX on first use; later calls return at once.
# The prefix is prepared like a Chinese user's machine: CJK fonts for DirectWrite and message
# boxes, an existing drive D:, real Desktop folders, code page 936, no menu entries.
# LOGPIXELS, if given, is the display's DPI setting for every program started in the prefix.
set -euo pipefail
PREFIX=${1:?usage: prepare-prefix.sh PREFIX [LOGPIXELS]}
LOGPIXELS=${2:-}
# Raised whenever the preparation below changes, so older prefixes are made anew.
VERSION=2${LOGPIXELS:+-$LOGPIXELS}
[ "$(cat "$PREFIX/.zv-ready" 2>/dev/null)" = "$VERSION" ] && exit 0

mkdir -p "$(dirname "$PREFIX")"
exec 9>"$PREFIX.lock"
flock 9
[ "$(cat "$PREFIX/.zv-ready" 2>/dev/null)" = "$VERSION" ] && exit 0

. "$(dirname "$0")/wine-env.sh" "$PREFIX"
wineserver -k 2>/dev/null || true
rm -rf "$PREFIX"
mkdir -p "$HOME"
DISPLAY= wineboot -i >/dev/null 2>&1 || true
wineserver -w

# Profile folders are links into $HOME after wineboot; tests write shortcuts there.
for user_dir in "$PREFIX"/drive_c/users/*; do
  [ "$(basename "$user_dir")" = Public ] && continue
  for f in Desktop Documents Downloads Music Pictures Videos Templates; do
    if [ -L "$user_dir/$f" ]; then rm -f "$user_dir/$f"; mkdir -p "$user_dir/$f"; fi
  done
done

wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Microsoft YaHei' /t REG_SZ \
  /d 'Noto Sans CJK SC' /f >/dev/null 2>&1
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v Tahoma \
  /t REG_MULTI_SZ /d 'NotoSansCJK-Regular.ttc,Noto Sans CJK SC' /f >/dev/null 2>&1

# Direct2D runs on wined3d here. Its command-stream thread can leave a process that already
# returned from main hanging in the GL driver's exit handlers until the server kills it (seen as
# exit status 137 in about one run in ten); without the thread that never happens.
wine reg add 'HKCU\Software\Wine\Direct3D' /v csmt /t REG_DWORD /d 0 /f >/dev/null 2>&1

if [ -n "$LOGPIXELS" ]; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$LOGPIXELS" /f >/dev/null 2>&1
fi

# Drive D: is where the product installs by default.
mkdir -p "$PREFIX/../wine-drive-d"
ln -sfn "$(cd "$PREFIX/../wine-drive-d" && pwd)" "$PREFIX/dosdevices/d:"

wineserver -k || true
wineserver -w || true
echo "$VERSION" >"$PREFIX/.zv-ready"
