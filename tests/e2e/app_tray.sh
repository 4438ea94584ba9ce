#!/usr/bin/env bash
# The real program from its tray icon: Hide/Show, the close button and a double-click on the
# icon; a second start ends at once and leaves one window; Reset and Quit from the tray menu;
# after Quit the program starts again.
# usage: app_tray.sh TAVOLIX SAMPLE_PACKAGE OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/app_lib.sh"
app_begin "$@"
app_start

app_menu Down Return  # Hide/Show
e2e_wait "Hide/Show to hide the main window" app_main_hidden
app_menu Down Return
e2e_wait "Hide/Show to show the main window" app_main_active

# The window manager's close (Alt+F4 in icewm) only hides it.
xdotool key alt+F4
e2e_wait "the close command to hide the main window" app_main_hidden
kill -0 "$APP_PID" 2>/dev/null || e2e_fail "the close command ended the program"

read -r l t r b <<<"$(e2e_screen_geometry "$APP_ICON")"
xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click --repeat 2 --delay 80 1
e2e_wait "a double-click on the icon to show the main window" app_main_active

# A second copy ends at once, silently, and no second window comes up.
second=0
"$APP_BIN" >"$E2E_TMP/second.out" 2>&1 &
second_pid=$!
E2E_PIDS+=("$second_pid")
e2e_wait "the second copy to end" e2e_gone "$second_pid"
wait "$second_pid" || second=$?
((second == 0)) || e2e_fail "the second copy ended with status $second"
windows=$(xdotool search --onlyvisible --name '^Tavolix$' 2>/dev/null | wc -l)
((windows == 1)) || e2e_fail "$windows main windows after the second start"
kill -0 "$APP_PID" 2>/dev/null || e2e_fail "the second start ended the first copy"
e2e_screenshot "$shots/app-main-window.png"

# Reset loads the first entry (the position stays 0: loaded, not yet seen) without hiding
# the window.
app_menu Down Down Return
app_main_shown || e2e_fail "Reset hid the main window"
app_menu Up Return  # Quit
app_wait_end "on Quit"
[[ "$(app_setting Position1)" == 0 ]] ||
  e2e_fail "Position1 is \"$(app_setting Position1)\" after Reset: $(cat "$APP_INI")"

# Once quit, it starts again normally.
app_start
app_menu Up Return
e2e_wait "the second session to end" e2e_gone "$APP_PID"
echo "PASS: tray menu, close, double-click, second start, Reset, Quit, start again"
