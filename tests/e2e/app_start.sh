#!/usr/bin/env bash
# tavolix --start: the schedule starts at launch and the window never comes on screen; the
# first entry rises after the interval. A later start with --start leaves the running schedule
# as it is and shows no window; a plain later start still brings the window.
# usage: app_start.sh TAVOLIX SAMPLE_PACKAGE OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/app_lib.sh"
app_begin "$@"

started=$SECONDS
e2e_spawn tavolix "$APP_BIN" --start
APP_PID=$E2E_LAST_PID
e2e_wait "the tray icon" app_icon_in_tray

# main_never_shown: fails the test as soon as the main window is on screen; true once the popup is.
main_never_shown() {
  app_main_hidden || e2e_fail "the main window came on screen with --start"
  app_popup_shown
}
E2E_DEADLINE=30 e2e_wait "the first popup" main_never_shown
waited=$((SECONDS - started))
((waited >= 9)) || e2e_fail "the popup came after ${waited}s, before the 10s interval"
e2e_log "the popup after ${waited}s, the window never shown"
e2e_screenshot "$shots/app-start.png"

# A later --start: ends with 0, shows nothing, and the popup out stays out.
status=0
"$APP_BIN" --start >"$E2E_TMP/later.out" 2>"$E2E_TMP/later.err" || status=$?
((status == 0)) || e2e_fail "a later --start ended with $status: $(cat "$E2E_TMP/later.err")"
app_popup_shown || e2e_fail "a later --start took the popup away"
e2e_wait_quiet 1 eval '! app_main_hidden' && e2e_fail "a later --start showed the main window"

app_second_start
e2e_wait "a plain later start to bring the window" app_main_shown

# The entry counts as seen once the popup is fully out.
app_popup_shown && e2e_wait "the popup to finish sliding out" app_popup_settled
app_term_within_second "the schedule started by --start"
[[ "$(app_setting Position1)" == 1 ]] ||
  e2e_fail "Position1 is \"$(app_setting Position1)\" after one entry seen: $(cat "$APP_INI")"
echo "PASS: --start at launch and from a later start"
