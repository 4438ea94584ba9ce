#!/usr/bin/env bash
# The real program holds an entry back while the desktop wants quiet and shows it when that
# ends: a full-screen window (xmessage made full screen through _NET_WM_STATE by wmctrl), then
# a notification server whose Inhibited property is set (a fake one on a private session bus).
# usage: app_quiet.sh TAVOLIX SAMPLE_PACKAGE OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# The whole test runs on a session bus of its own, which ends with it.
source "$here/own_bus.sh"
bus=$E2E_BUS
program=$1
sample=$2
shots=$3
# shellcheck source=lib.sh
source "$here/lib.sh"
# shellcheck source=app_lib.sh
source "$here/app_lib.sh"
e2e_require_tools wmctrl xmessage gdbus
if ! python=$(e2e_gi_python 'from gi.repository import Gio'); then
  [[ "${CI:-}" == true ]] && e2e_fail "no python3 with GObject introspection's Gio"
  echo "SKIP: no python3 with GObject introspection's Gio" >&2
  exit 77
fi

e2e_start_desktop
export DBUS_SESSION_BUS_ADDRESS=$bus
mkdir -p "$shots"
e2e_spawn notifications "$python" "$here/../support/fake_notifications.py"
e2e_wait "the notification server" e2e_line_in "$E2E_TMP/notifications.out" ready
inhibit() {
  gdbus call --session --timeout 5 --dest org.freedesktop.Notifications \
    --object-path /org/freedesktop/Notifications --method org.example.tavolix.Test.SetInhibited \
    "$1" >/dev/null || e2e_fail "the notification server took no SetInhibited $1"
}

app_install "$program" "$sample"
app_start

# An entry that is not shown for a while after its interval: none in `seconds`.
no_popup_for() {
  if e2e_wait_quiet "$1" app_popup_shown; then
    e2e_screenshot "$shots/app-quiet-failure.png"
    e2e_fail "a popup came $2"
  fi
}
# The held entry slides in soon after the quiet ends, and only one.
popup_follows() {
  E2E_DEADLINE=5 e2e_wait "the popup once $1" app_popup_shown
  e2e_log "popup after $1"
  ((SECONDS - started < 30)) || e2e_fail "the popup came $((SECONDS - started))s after Start"
  APP_LAST_GEOMETRY=""
  e2e_wait "the popup to finish sliding out" app_popup_settled
  local l t r b
  read -r l t r b <<<"$APP_LAST_GEOMETRY"
  xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click 1
  e2e_wait "the popup to go on a click" app_popup_hidden
  started=$SECONDS
}

# The xmessage window is on screen. Sets FULL.
full_screen_window_shown() {
  FULL=$(e2e_window_by_name "quiet test")
  [[ -n "$FULL" ]]
}
# It is full screen and the active window.
full_screen_active() {
  local active
  active=$(xprop -root -notype _NET_ACTIVE_WINDOW 2>/dev/null | grep -o '0x[0-9a-f]*') || return 1
  xdotool windowactivate "$FULL" >/dev/null 2>&1 || true
  ((active == FULL)) &&
    xprop -id "$FULL" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN
}

# A full-screen window is active when the interval ends.
app_press_start
started=$SECONDS
e2e_wait "Start to hide the main window" app_main_hidden
e2e_spawn xmessage xmessage -title "quiet test" "A presentation"
xmessage_pid=$E2E_LAST_PID
e2e_wait "the xmessage window" full_screen_window_shown
wmctrl -i -r "$FULL" -b add,fullscreen
e2e_wait "the full-screen window to be active" full_screen_active
e2e_screenshot "$shots/app-quiet-full-screen.png"
no_popup_for $((started + 14 - SECONDS)) "while a full-screen window was active"
wmctrl -i -r "$FULL" -b remove,fullscreen
popup_follows "the window left full screen"

# Notifications held back by the desktop when the next interval ends.
kill "$xmessage_pid"
inhibit true
no_popup_for 14 "while the notifications were inhibited"
inhibit false
popup_follows "the notifications were let through"

app_menu Up Return  # Quit
app_wait_end "on Quit"
echo "PASS: held by a full-screen window and by inhibited notifications, shown once each ends"
