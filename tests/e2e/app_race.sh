#!/usr/bin/env bash
# Twenty copies of the real program let go at one moment: exactly one runs, with one tray icon
# and one main window, and the others end at once with status 0. Quit from the tray menu ends
# the one that runs; after it the program starts again, and again after a crash.
# usage: app_race.sh TAVOLIX SAMPLE_PACKAGE OUTDIR [COPIES]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
copies=${4:-20}
source "$here/lib.sh"
source "$here/app_lib.sh"
source "$here/race_lib.sh"
app_begin "$@"

race_run "$copies"
echo "race: $copies started at once, ${#RACE_ALIVE[@]} running, $RACE_EXITED exited" \
  "($RACE_FAILED with a status other than 0), the last ${RACE_MS} ms after the release;" \
  "$RACE_ICONS tray icon, $RACE_WINDOWS main window"
if ((${#RACE_ALIVE[@]} != 1 || RACE_EXITED != copies - 1 || RACE_FAILED != 0 ||
  RACE_ICONS != 1 || RACE_WINDOWS != 1)); then
  for f in "$E2E_TMP"/race-*.err; do
    [[ -s "$f" ]] && { echo "${f##*/}:"; cat "$f"; }
  done >&2
  e2e_fail "not exactly one copy running with one icon and one window, the others ended with 0"
fi
e2e_screenshot "$shots/app-race.png"

race_quit
((RACE_STATUS == 0)) || e2e_fail "the copy that ran ended with status $RACE_STATUS"

# The lock went with it: a new start runs. Then it crashes (SIGKILL): the lock goes with that
# too, and the settings it wrote are whole for the start after it.
app_start
kill -KILL "$APP_PID"
e2e_wait "the killed copy to end" e2e_gone "$APP_PID"
race_forget "$APP_PID"
app_start
[[ "$(app_setting File1)" == "$E2E_TMP/program/sample.tvx" && "$(app_setting Position1)" == 0 ]] ||
  e2e_fail "settings after the crash: $(cat "$APP_INI")"
app_menu Up Return
e2e_wait "the start after the crash to end on Quit" e2e_gone "$APP_PID"
race_forget "$APP_PID"
((RACE_STATUS == 0)) || e2e_fail "the start after the crash ended with status $RACE_STATUS"
echo "PASS: $copies copies at once, one ran, $RACE_EXITED ended with 0; Quit; a new start" \
  "runs, and one after a crash of it"
