#!/usr/bin/env bash
# The real program: start with its window and tray icon, Start hides the window and the first
# entry rises next to the taskbar after the interval; a click on it brings the next one; Quit
# from the tray menu ends the program, which leaves the position in its settings file; so does
# SIGTERM.
# usage: app_session.sh TAVOLIX SAMPLE_PACKAGE OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/app_lib.sh"
app_begin "$@"
app_start
e2e_log "main window $APP_MAIN, tray icon $APP_ICON"
[[ "$(app_setting File1)" == "$E2E_TMP/program/sample.tvx" ]] ||
  e2e_fail "File1 is \"$(app_setting File1)\""

started=$SECONDS
app_press_start
e2e_wait "Start to hide the main window" app_main_hidden

read -r wl wt wr wb <<<"$(e2e_work_area)"
# popup_rises N: the Nth popup comes out at the taskbar edge, no sooner than the interval.
popup_rises() {
  E2E_DEADLINE=30 e2e_wait "popup $1" app_popup_shown
  local waited=$((SECONDS - started))
  ((waited >= 9)) || e2e_fail "popup $1 came after ${waited}s, before the 10s interval"
  APP_LAST_GEOMETRY=""
  e2e_wait "popup $1 to finish sliding out" app_popup_settled
  local l t r b
  read -r l t r b <<<"$APP_LAST_GEOMETRY"
  ((b == wb && r == wr - 10)) ||
    e2e_fail "popup $1 at $l $t $r $b, not on the work area's bottom edge $wb at $((wr - 10))"
  e2e_log "popup $1 at $l $t $r $b after ${waited}s"
}
popup_rises 1
e2e_screenshot "$shots/app-popup.png"

# A click dismisses it; the next entry follows after the interval again.
read -r l t r b <<<"$APP_LAST_GEOMETRY"
started=$SECONDS
xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click 1
e2e_wait "the popup to go on a click" app_popup_hidden
popup_rises 2

app_menu Up Return  # Quit, the last item
app_wait_end "on Quit"
# Two entries were loaded (the first at Start, the second after the click).
[[ "$(app_setting Position1)" == 2 ]] ||
  e2e_fail "Position1 is \"$(app_setting Position1)\" after two entries: $(cat "$APP_INI")"

# A logout or `kill` ends it with SIGTERM, which must save as Quit does.
app_start
started=$SECONDS
app_press_start
e2e_wait "Start to hide the main window" app_main_hidden
popup_rises 3
kill -TERM "$APP_PID"
app_wait_end "on SIGTERM"
[[ "$(app_setting Position1)" == 3 ]] ||
  e2e_fail "Position1 is \"$(app_setting Position1)\" after SIGTERM: $(cat "$APP_INI")"
echo "PASS: start, Start, two popups, Quit; again, a third popup, SIGTERM"
