#!/usr/bin/env bash
# The real program's start-up check boxes, toggled from the keyboard: "Start Tavolix when I log
# in" makes the autostart entry (desktop-file-validate has nothing to say about it) and removes
# it again; "Start showing entries when Tavolix starts" adds --start to it.
# usage: app_autostart.sh TAVOLIX SAMPLE_PACKAGE OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/app_lib.sh"
e2e_require_tools desktop-file-validate
app_begin "$@"
entry="$XDG_CONFIG_HOME/autostart/tavolix.desktop"
app_start
e2e_xdo windowactivate --sync "$APP_MAIN" >/dev/null 2>&1 || true
e2e_wait "the main window to be active" app_main_active

exec_is() {
  [[ "$(sed -n 's/^Exec=//p' "$entry" 2>/dev/null)" == "$1" ]]
}
xdotool key alt+l
e2e_wait "the autostart entry" exec_is "$APP_BIN"
desktop-file-validate "$entry" || e2e_fail "desktop-file-validate: $(cat "$entry")"
xdotool key alt+s
e2e_wait "--start in the entry" exec_is "$APP_BIN --start"
[[ "$(app_setting StartShowing)" == 1 ]] || e2e_fail "StartShowing is \"$(app_setting StartShowing)\""
e2e_screenshot "$shots/app-autostart.png"
xdotool key alt+l
e2e_wait "the entry to go" eval '[[ ! -e "$entry" ]]'

app_menu Up Return  # Quit
app_wait_end "on Quit"
echo "PASS: the autostart entry made, with --start, and removed from the check boxes"
