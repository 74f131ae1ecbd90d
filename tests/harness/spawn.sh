# Sourced. Long-lived helpers (Xvfb, wineserver) must not inherit anything but descriptors 0-2
# and 7: ctest keeps pipes on high descriptors while it discovers tests, and a helper holding
# one keeps ctest waiting for as long as the helper lives.
zv_close_extra_fds() {
  local fd
  for fd in /proc/$BASHPID/fd/*; do
    fd=${fd##*/}
    case $fd in 0 | 1 | 2 | 7) ;; *) eval "exec $fd>&-" 2>/dev/null ;; esac
  done
}

# Runs CMD... in the background.
zv_spawn() { ( zv_close_extra_fds; exec "$@" ) & }

# Runs CMD... in the foreground (for programs that daemonise themselves).
zv_run_detached() { ( zv_close_extra_fds; exec "$@" ); }
