# Sourced: zv_ensure_display DIR starts one private Xvfb for the test run (once, shared by all
# tests) unless it already runs, and exports DISPLAY.
. "$(dirname "${BASH_SOURCE[0]}")/spawn.sh"
. "$(dirname "${BASH_SOURCE[0]}")/deadline.sh"

zv_ensure_display() {
  local dir=$1 zv_until zv_base zv_stretched
  mkdir -p "$dir"
  exec 8>"$dir/lock"
  flock 8
  if [ -f "$dir/display" ] && [ -f "$dir/pid" ] && kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
    export DISPLAY=":$(cat "$dir/display")"
    exec 8>&-
    return 0
  fi
  rm -f "$dir/display" "$dir/pid"
  # -displayfd picks a free display number and writes it once the server accepts clients.
  zv_spawn Xvfb -displayfd 7 -screen 0 1280x1024x24 -nolisten tcp -noreset 7>"$dir/display" \
    </dev/null >"$dir/xvfb.log" 2>&1
  echo $! >"$dir/pid"
  zv_deadline 30
  until [ -s "$dir/display" ]; do
    zv_deadline_over && { echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2; break; }
    sleep 0.05
  done
  export DISPLAY=":$(tr -d '\n' <"$dir/display")"
  exec 8>&-
}
