#!/usr/bin/env bash
# The real program is never out of reach: a second start brings its window back from the tray
# and ends with 0 (from the taskbar: app_notray.sh); SIGTERM ends it within a
# second with status 0 and its position saved, with the tray menu open (and after Escape closed
# it), and with a message box open.
# usage: app_reach.sh TAVOLIX SAMPLE_PACKAGE OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/app_lib.sh"
app_begin "$@"
app_start

app_icons() {
  local n
  n=$(xwininfo -root -tree | grep -A3 'YXTrayEmbedder' | grep -c '("tavolix" ') || true
  echo "${n:-0}"
}

app_menu Down Return  # Hide/Show
e2e_wait "Hide/Show to hide the main window" app_main_hidden
app_second_start
e2e_wait "a second start to bring the window back from the tray" app_main_active

# And once more while it is on screen: it stays the one window.
app_second_start
e2e_wait "a second start to leave the window active" app_main_active
windows=$(xdotool search --onlyvisible --name '^Tavolix$' 2>/dev/null | wc -l)
((windows == 1)) || e2e_fail "$windows main windows after the second starts"
(($(app_icons) == 1)) || e2e_fail "$(app_icons) tray icons after the second starts"

# SIGTERM with a popup out and the tray menu open, closed with Escape and open again.
app_press_start
e2e_wait "Start to hide the main window" app_main_hidden
E2E_DEADLINE=30 e2e_wait "the first popup" app_popup_shown
e2e_wait "the popup to finish sliding out" app_popup_settled
# A right-click on the icon, away from the last one (two near in time and place are a
# double-click), until the menu is there.
open_menu() {
  local l t r b x
  read -r l t r b <<<"$(e2e_screen_geometry "$APP_ICON")"
  x=$((l + (r - l) / 6))
  ((APP_CLICKS++ % 2 == 0)) || x=$((r - 1 - (r - l) / 6))
  xdotool mousemove "$x" $(((t + b) / 2)) click 3
  e2e_wait_quiet 2 app_menu_open
}
e2e_wait "the tray menu" open_menu
xdotool key Escape
e2e_wait "Escape to close the menu" app_menu_closed
e2e_wait "the tray menu again" open_menu
app_term_within_second "the tray menu open"
[[ "$(app_setting Position1)" == 1 ]] ||
  e2e_fail "Position1 is \"$(app_setting Position1)\" after one entry seen: $(cat "$APP_INI")"

# SIGTERM with a message box open: a package that cannot be read, chosen first, and Start.
cp /dev/null "$E2E_TMP/program/0broken.tvx"
app_start
app_press_start
# The box has the main window's name; the main window's own id went as it hid.
box_open() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Tavolix$' 2>/dev/null); do
    ((id != APP_MAIN)) && return 0
  done
  return 1
}
e2e_wait "the message box" box_open
e2e_screenshot "$shots/app-reach-box.png"
app_term_within_second "a message box open"
[[ "$(app_setting File1)" == "$E2E_TMP/program/0broken.tvx" ]] ||
  e2e_fail "settings after SIGTERM with a box: $(cat "$APP_INI")"
echo "PASS: second start from the tray, the taskbar; SIGTERM with the menu open and a box open"
