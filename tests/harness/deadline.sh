# Sourced. Deadlines for waits on a shared, busy machine: a wait runs until its deadline, which,
# once reached, is stretched once by how many times slower than an idle machine this one runs
# then (the wall time of a short busy loop over the processor time it was given).
#
#   local zv_until zv_base zv_stretched
#   zv_deadline 60            # sets the three for a wait of 60 seconds
#   while ! ready; do zv_deadline_over && return 1; sleep 0.1; done

# How many times slower than idle the machine runs now (1 to 10).
zv_slowness() {
  python3 -c '
import time
wall, cpu = time.perf_counter(), time.process_time()
while time.perf_counter() - wall < 0.25:
    pass
used = time.process_time() - cpu
print("%.2f" % min(10.0, max(1.0, (time.perf_counter() - wall) / used if used > 0 else 10.0)))'
}

zv_deadline() { zv_base=$1; zv_until=$(( SECONDS + $1 )); zv_stretched=; }

# True once the deadline has passed, after stretching it once.
zv_deadline_over() {
  [ "$SECONDS" -lt "$zv_until" ] && return 1
  [ -n "$zv_stretched" ] && return 0
  zv_stretched=1
  zv_until=$(( zv_until + $(awk -v b="$zv_base" -v s="$(zv_slowness)" 'BEGIN { printf "%d", b * (s - 1) + 0.999 }') ))
  [ "$SECONDS" -ge "$zv_until" ]
}
