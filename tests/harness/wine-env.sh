# Sourced with the prefix path: the environment every Wine run of the tests uses. HOME points
# into the build tree so that nothing of the user's own home or prefix is touched.
ZV_PREFIX=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
export WINEPREFIX="$ZV_PREFIX"
export HOME="$(dirname "$ZV_PREFIX")/wine-home"
export XDG_CACHE_HOME="$HOME/.cache" XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export WINEDEBUG=-all
# ZV_DLL_OVERRIDES adds a test's own (e.g. "d2d1=n,b").
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d${ZV_DLL_OVERRIDES:+;$ZV_DLL_OVERRIDES}"
# Chinese like the product's users' systems (ANSI code page 936) unless a test asks for another.
export LC_ALL=${ZV_TEST_LOCALE:-zh_CN.UTF-8}
unset WINEARCH

# The pid of the wineserver of this prefix, if one runs (it works in a folder named after the
# prefix's device and inode).
zv_wineserver_pid() {
  local dev ino id pid
  read -r dev ino < <(stat -c '%d %i' "$WINEPREFIX") || return 0
  id=$(printf 'server-%x-%x' "$dev" "$ino")
  for pid in $(pgrep wineserver); do
    case $(readlink "/proc/$pid/cwd") in */"$id") echo "$pid"; return 0 ;; esac
  done
}
