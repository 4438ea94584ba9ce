#!/usr/bin/env bash
# The commands to the running copy over a private session bus: without a copy (or without a
# bus) each ends with 1 and says so; against a running copy --status --json describes it (also
# without a display), --next brings a popup at once, --show the window, and --quit ends it
# with the position saved; --pause 5 takes the popup in and --status says paused until
# --resume. A copy started without a bus runs as before and says so once.
# usage: app_control.sh TAVOLIX SAMPLE_PACKAGE OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# The whole test runs on a session bus of its own, which ends with it.
source "$here/own_bus.sh"
bus=$E2E_BUS
source "$here/lib.sh"
source "$here/app_lib.sh"
e2e_require_tools python3
app_begin "$@"

# ctl ARGS...: the command's status, output and error in $status, $out and $err; with no
# display, as from a script or a shortcut daemon.
ctl() {
  status=0
  env -u DISPLAY DBUS_SESSION_BUS_ADDRESS="$bus" "$APP_BIN" "$@" \
    >"$E2E_TMP/ctl.out" 2>"$E2E_TMP/ctl.err" || status=$?
  out=$(cat "$E2E_TMP/ctl.out")
  err=$(cat "$E2E_TMP/ctl.err")
}
ctl_ok() {
  ctl "$@"
  ((status == 0)) || e2e_fail "tavolix $* ended with $status: $err"
}
# json_field NAME: the field of the last --status --json.
json_field() {
  python3 -c 'import json, sys; v = json.loads(sys.argv[1])[sys.argv[2]]; print("null" if v is None else v)' \
    "$out" "$1"
}

for command in --show --next "--pause 5" --resume --quit --status "--status --json"; do
  # shellcheck disable=SC2086  # the words of the command
  ctl $command
  ((status == 1)) && [[ -z "$out" && "$err" == "Tavolix is not running" ]] ||
    e2e_fail "tavolix $command without a running copy: status $status, \"$out\" / \"$err\"" \
      "($(od -c "$E2E_TMP/ctl.err" | head -5))"
done
status=0
env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS "$APP_BIN" --status >/dev/null 2>"$E2E_TMP/ctl.err" ||
  status=$?
((status == 1)) && grep -q '^tavolix: no session D-Bus' "$E2E_TMP/ctl.err" ||
  e2e_fail "--status without a bus: status $status, $(cat "$E2E_TMP/ctl.err")"

# Without a bus the program runs as before and says once that the commands cannot reach it.
unset DBUS_SESSION_BUS_ADDRESS
app_start
app_menu Up Return  # Quit
app_wait_end "on Quit, without a bus"
(($(grep -c 'not on the session D-Bus' "$E2E_TMP/tavolix.err") == 1)) ||
  e2e_fail "without a bus the program said: $(cat "$E2E_TMP/tavolix.err")"

export DBUS_SESSION_BUS_ADDRESS=$bus
app_start
ctl_ok --status --json
[[ "$(json_field package)" == sample.tvx && "$(json_field state)" == stopped &&
  "$(json_field position)" == 0 && "$(json_field interval)" == 10 &&
  "$(json_field pausedUntil)" == null ]] || e2e_fail "--status --json before Start: $out"
ctl --next
((status == 1)) && [[ "$err" == *"press Start"* ]] ||
  e2e_fail "--next before Start: status $status, \"$err\""

app_press_start
e2e_wait "Start to hide the main window" app_main_hidden
started=$SECONDS
ctl_ok --next
E2E_DEADLINE=5 e2e_wait "--next to bring a popup" app_popup_shown
((SECONDS - started < 9)) || e2e_fail "the popup came only after the interval"
e2e_wait "the popup to finish sliding out" app_popup_settled
ctl_ok --status
[[ "$out" == *"State: showing"* && "$out" == *"Position: 1"* ]] ||
  e2e_fail "--status with the popup out: $out"

ctl_ok --pause 5
[[ "$out" == "Paused until "[0-2][0-9]:[0-5][0-9] ]] || e2e_fail "--pause 5 printed: $out"
e2e_wait "the pause to take the popup in" app_popup_hidden
ctl_ok --status --json
[[ "$(json_field state)" == paused && "$(json_field pausedUntil)" == 20* ]] ||
  e2e_fail "--status --json while paused: $out"
ctl_ok --resume
ctl_ok --status
[[ "$out" == *"State: waiting"* && "$out" != *"Paused until"* ]] || e2e_fail "--status after --resume: $out"

ctl_ok --show
e2e_wait "--show to bring the window" app_main_active

ctl_ok --quit
app_wait_end "on --quit"
[[ "$(app_setting Position1)" == 1 ]] ||
  e2e_fail "Position1 is \"$(app_setting Position1)\" after --quit: $(cat "$APP_INI")"
ctl --status
((status == 1)) || e2e_fail "--status after --quit ended with $status"
echo "PASS: the commands without a copy or a bus, and against a running copy"
