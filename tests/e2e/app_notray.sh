#!/usr/bin/env bash
# The real program on a desktop without a tray (icewm with its system tray off): Start and the
# close command minimise the window instead of hiding it into nothing, the user is told once,
# and a second start brings the window back from the taskbar; when a tray comes (icewm again
# with it), the icon comes too and Hide/Show hides into it; Quit from there.
# usage: app_notray.sh TAVOLIX SAMPLE_PACKAGE OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/app_lib.sh"
app_begin "$@"
e2e_restart_icewm TaskBarEnableSystemTray=0
e2e_tray_up && e2e_fail "icewm still has a system tray"

e2e_spawn tavolix "$APP_BIN"
APP_PID=$E2E_LAST_PID
e2e_wait "the main window" app_main_shown

# Windows of the program's name other than the main window: its message boxes.
boxes() {
  local id n=0
  for id in $(xdotool search --onlyvisible --name '^Tavolix$' 2>/dev/null); do
    ((id != APP_MAIN)) && ((++n))
  done
  echo "$n"
}
box_open() { (($(boxes) == 1)); }
no_box() { (($(boxes) == 0)); }

app_press_start
e2e_wait "the message that there is no tray" box_open
e2e_screenshot "$shots/app-notray-message.png"
xdotool key Return
e2e_wait "the box to close" no_box
e2e_wait "Start to minimise the main window" app_main_iconic
kill -0 "$APP_PID" 2>/dev/null || e2e_fail "the program ended"
# The schedule runs: the first popup comes.
E2E_DEADLINE=30 e2e_wait "the first popup" app_popup_shown

app_second_start
e2e_wait "a second start to bring the window back from the taskbar" app_main_active
app_main_iconic && e2e_fail "the window came back still minimised"

xdotool key alt+F4
e2e_wait "the close command to minimise the main window" app_main_iconic
e2e_wait_quiet 1 box_open && e2e_fail "a second message that there is no tray"
app_second_start
e2e_wait "the window back once more" app_main_active

# A tray comes: the icon appears in it, and Hide/Show hides the window there.
e2e_restart_icewm
e2e_wait "the tray of the new icewm" e2e_tray_up
e2e_wait "the icon in the new tray" app_icon_in_tray
e2e_wait "the main window after the restart" app_main_shown
app_menu Down Return  # Hide/Show
e2e_wait "Hide/Show to hide the window into the tray" app_main_hidden
app_main_iconic && e2e_fail "the window was minimised with a tray there"
no_box || e2e_fail "a message with a tray there"
app_menu Up Return  # Quit
app_wait_end "on Quit"
echo "PASS: no tray: Start and close minimise, one message, a second start restores; a tray" \
  "comes: the icon too, Hide/Show hides into it"
