#!/usr/bin/env bash
# Ends the test run's Wine server and Xvfb.
PREFIX=${1:?usage: teardown.sh PREFIX}
. "$(dirname "$0")/wine-env.sh" "$PREFIX"
[ -d "$PREFIX" ] && { wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; }
pidfile="$(dirname "$PREFIX")/xvfb/pid"
if [ -f "$pidfile" ]; then kill "$(cat "$pidfile")" 2>/dev/null; rm -f "$pidfile"; fi
exit 0
