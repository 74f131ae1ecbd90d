# Sourced by the scripts that click through the real windows: pictures of a window's part of the
# screen, and waits for what the screen shows. SHOTS must be set; the scale comes from the window's
# width (see use_window). Areas and pixel counts are in DIPs of the content, scaled here. Needs
# window_driver.sh sourced first.
#
# A frame reaches the screen some time after the state changed, later still under load, and
# pages keep moving (bubbles, fades, smooth scrolling, a blinking caret). So every wait polls
# pictures until an area that only the expected change touches has changed (or matches a known
# picture), then until it holds still, with a generous timeout.

screen_scale=1
# How long each wait may take, in seconds, before it is stretched by the machine's slowness
# (deadline.sh); a busy machine draws slowly.
await_seconds=60

# Sets the window whose pictures are taken and the scale, from its width and its card width $2.
use_window() {
  local width
  screen_window=$1
  window_geometry "$1" || return 1
  width=$WIDTH
  screen_scale=$(awk -v w="$width" -v c="$2" 'BEGIN { printf "%.4f", w / (c + 20) }')
}

# Content DIPs to surface pixels: lengths, positions and areas (W H X Y -> WxH+X+Y).
dip_length() { awk -v s="$screen_scale" -v d="$1" 'BEGIN { printf "%d", d * s + 0.5 }'; }
dip_position() { awk -v s="$screen_scale" -v d="$1" 'BEGIN { printf "%d", 10 + d * s + 0.5 }'; }
dip_area() { echo "$(dip_length "$1")x$(dip_length "$2")+$(dip_position "$3")+$(dip_position "$4")"; }
dip_pixels() { awk -v s="$screen_scale" -v n="$1" 'BEGIN { printf "%d", n * s * s + 0.5 }'; }

# The window's part of the screen as $SHOTS/$1.png: a layered window shows over black without a
# compositor.
shot() {
  window_geometry "$screen_window" || return 1
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$SHOTS/$1.png" 2>/dev/null
}

# Takes a picture as $1; true when it shows anything but black (the window has been drawn).
shows_something() {
  shot "$1" &&
    awk -v m="$(convert "$SHOTS/$1.png" -format '%[fx:mean]' info: 2>/dev/null)" 'BEGIN { exit !(m > 0.05) }'
}

# Pixels that differ noticeably between pictures $1 and $2 (names in SHOTS) within area $3.
differing_pixels() {
  local count
  count=$(compare -metric AE -fuzz 6% "$SHOTS/$1.png[$3]" "$SHOTS/$2.png[$3]" null: 2>&1 | cut -d' ' -f1)
  case $count in '' | *[!0-9.e+]*) echo 999999999 ;; *) printf '%.0f\n' "$count" ;; esac
}

# Takes pictures as $1 until the pixels of area $5 (DIPs "W H X Y") that differ from picture $2
# pass the test "$3 $4 DIP²" (-gt, -le).
await_pixels() {
  local name=$1 reference=$2 test=$3 threshold area
  threshold=$(dip_pixels "$4")
  area=$(dip_area $5)
  local zv_until zv_base zv_stretched
  zv_deadline "$await_seconds"
  until zv_deadline_over; do
    shot "$name" || return 1
    [ "$(differing_pixels "$reference" "$name" "$area")" "$test" "$threshold" ] && return 0
    sleep 0.2
  done
  return 1
}

# Pictures as $1 until area $4 differs from picture $2 by more than $3 DIP².
await_change() { await_pixels "$1" "$2" -gt "$3" "$4"; }

# Pictures as $1 until area $4 differs from picture $2 by at most $3 DIP².
await_match() { await_pixels "$1" "$2" -le "$3" "$4"; }

# Takes pictures as $1 until three in a row, 0.4 s apart, differ by at most $3 DIP² (default 80:
# room for a drifting bubble or a blinking caret) in area $2; the last one stays. A busy machine
# may draw no frame for a moment in the middle of an animation: one still pair is not enough.
hold_still() {
  local name=$1 area threshold still=0
  area=$(dip_area $2)
  threshold=$(dip_pixels "${3:-80}")
  [ -f "$SHOTS/$name.png" ] || shot "$name" || return 1
  local zv_until zv_base zv_stretched
  zv_deadline "$await_seconds"
  until zv_deadline_over; do
    sleep 0.4
    cp "$SHOTS/$name.png" "$SHOTS/.previous.png"
    shot "$name" || return 1
    if [ "$(differing_pixels .previous "$name" "$area")" -le "$threshold" ]; then
      still=$(( still + 1 ))
      [ "$still" -ge 2 ] && return 0
    else
      still=0
    fi
  done
  return 1
}

# Takes pictures as $1 until the pixel at DIP point ($2, $3) has a colour for which the awk
# condition $4 on r, g, b (0-255) holds: for pages told apart by the colour of a button.
await_colour() {
  local name=$1 x y rgb
  x=$(dip_position "$2") y=$(dip_position "$3")
  local zv_until zv_base zv_stretched
  zv_deadline "$await_seconds"
  until zv_deadline_over; do
    shot "$name" || return 1
    rgb=$(convert "$SHOTS/$name.png" -format "%[fx:int(255*p{$x,$y}.r)] %[fx:int(255*p{$x,$y}.g)] %[fx:int(255*p{$x,$y}.b)]" info: 2>/dev/null)
    awk -v rgb="$rgb" "BEGIN { split(rgb, c, \" \"); r = c[1]; g = c[2]; b = c[3]; exit !($4) }" && return 0
    sleep 0.2
  done
  return 1
}

# The index among the rectangles $3... ("L T R B", content DIPs) of the one element whose focus
# ring shows in picture $1: 2 DIPs of the colour $2 ("r g b") drawn 3 DIPs outside the element,
# looked for at the middle of its top side and of its left side. Prints nothing unless exactly
# one ring shows.
focus_ring_at() {
  local name=$1 colour=$2 format= rect l t r b x y; shift 2
  for rect in "$@"; do
    read -r l t r b <<<"$rect"
    for x in "$(( (l + r) / 2 )) $(( t - 4 )).5" "$(( l - 4 )).5 $(( (t + b) / 2 ))"; do
      read -r x y <<<"$x"
      x=$(dip_position "$x") y=$(dip_position "$y")
      format+="%[fx:int(255*p{$x,$y}.r)] %[fx:int(255*p{$x,$y}.g)] %[fx:int(255*p{$x,$y}.b)] "
    done
  done
  convert "$SHOTS/$name.png" -format "$format" info: 2>/dev/null | awk -v c="$colour" '
    function near(i) { return ($(i) - k[1]) ^ 2 + ($(i + 1) - k[2]) ^ 2 + ($(i + 2) - k[3]) ^ 2 < 40 ^ 2 }
    { split(c, k, " "); found = ""; count = 0
      for (e = 0; e * 6 < NF; e++) if (near(e * 6 + 1) && near(e * 6 + 4)) { found = e; count++ }
      if (count == 1) print found }'
}

# Takes pictures as $1 until the focus ring (see focus_ring_at) shows around element number $3
# (any element when empty) of the rectangles $4...; prints that number.
await_focus_ring() {
  local name=$1 colour=$2 want=$3 at; shift 3
  local zv_until zv_base zv_stretched
  zv_deadline "$await_seconds"
  until zv_deadline_over; do
    shot "$name" || return 1
    at=$(focus_ring_at "$name" "$colour" "$@")
    [ -n "$at" ] && { [ -z "$want" ] || [ "$at" = "$want" ]; } && { echo "$at"; return 0; }
    sleep 0.2
  done
  return 1
}
