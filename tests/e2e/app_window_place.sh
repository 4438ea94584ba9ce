#!/usr/bin/env bash
# The real program's main window drops its native window in the tray and makes a new one when
# shown: under icewm it comes back where it was and as large, after a move and after each way
# of hiding (the tray menu, the close command) and showing (the menu, a double-click).
# usage: app_window_place.sh TAVOLIX SAMPLE_PACKAGE
set -euo pipefail
e2e=$(cd "$(dirname "$0")" && pwd)
source "$e2e/lib.sh"
source "$e2e/app_lib.sh"
e2e_start_desktop
app_install "$1" "$2"
app_start

# Client area's place and size on the root: "X Y WIDTH HEIGHT".
place() {
  xwininfo -id "$(e2e_window_by_name Tavolix)" | awk '/Absolute upper-left X/ { x = $NF }
    /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
    END { print x, y, w, h }'
}
# The window is no longer at PLACE (a "place" line).
moved_from() {
  [[ "$(place)" != "$1" ]]
}
# The window the program had before the hide no longer exists.
old_window_gone() {
  ! xwininfo -id "$1" >/dev/null 2>&1
}

placed=$(place)  # where icewm put it
for move in "" "300 200"; do
  if [[ -n "$move" ]]; then
    # Not --sync, which can wait for ever: it waits for the exact place asked for, and the
    # window manager may put the frame there instead.
    # shellcheck disable=SC2086  # two coordinates
    xdotool windowmove "$APP_MAIN" $move
    e2e_wait "the window to move to $move" moved_from "$placed"
    placed=$(place)
  fi
  for way in menu close; do
    old=$APP_MAIN
    if [[ "$way" == menu ]]; then
      app_menu Down Return  # Hide/Show
    else
      xdotool key alt+F4
    fi
    e2e_wait "the main window to hide ($way)" app_main_hidden
    e2e_wait "the hidden window's native window to go" old_window_gone "$old"
    if [[ "$way" == menu ]]; then
      app_menu Down Return
    else
      read -r l t r b <<<"$(e2e_screen_geometry "$APP_ICON")"
      xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click --repeat 2 --delay 80 1
    fi
    e2e_wait "the main window to come back ($way)" app_main_active
    [[ "$(place)" == "$placed" ]] ||
      e2e_fail "hidden by $way, the window came back at $(place) instead of $placed"
  done
done
app_menu Up Return  # Quit
app_wait_end "on Quit"
echo "PASS: the main window comes back in place and size, its native window dropped while hidden"
