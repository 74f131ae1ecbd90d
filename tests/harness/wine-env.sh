# Sourced with the prefix path: the environment every Wine run of the tests uses. HOME points
# into the build tree so that nothing of the user's own home or prefix is touched.
ZV_PREFIX=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
export WINEPREFIX="$ZV_PREFIX"
export HOME="$(dirname "$ZV_PREFIX")/wine-home"
export XDG_CACHE_HOME="$HOME/.cache" XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export LC_ALL=zh_CN.UTF-8
unset WINEARCH
