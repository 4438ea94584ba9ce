#!/usr/bin/env bash
# Real desktop with a StatusNotifierItem host (lxqt-panel's statusnotifier plugin) on a private
# session bus: the tray icon registers as an item with the watcher, its menu is exported over
# DBusMenu with Hide/Show, Reset and Quit, a "clicked" event on each reaches the demo's command,
# the host's Activate (a left click) runs Hide/Show, the item comes back when the panel is
# restarted, and Quit ends the demo. With the real program: Activate and Hide/Show toggle its
# window, Reset leaves it as it is, Quit ends the program with status 0.
# Usage: tray_sni.sh demo TRAY_DEMO SCREENSHOT_DIR
#        tray_sni.sh app TAVOLIX SAMPLE_PACKAGE SCREENSHOT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# The whole test runs on a session bus of its own, which ends with it.
source "$here/own_bus.sh"
bus=$E2E_BUS

# shellcheck source=lib.sh
source "$here/lib.sh"
# shellcheck source=app_lib.sh
source "$here/app_lib.sh"

# A failure also shows what the demo and the panel printed.
e2e_fail() {
  echo "FAIL: $*" >&2
  sed 's/^/program: /' "$E2E_TMP"/{demo,tavolix}.{out,err} >&2 2>/dev/null || true
  tail -n 20 "$E2E_TMP"/panel*.err 2>/dev/null | sed 's/^/panel: /' >&2 || true
  import -window root "$shots/tray-sni-$mode-failure.png" 2>/dev/null || true
  exit 1
}

mode=$1
program=$2
if [[ "$mode" == app ]]; then
  sample=$3
  shots=$4
  window_name=Tavolix
else
  shots=$3
  window_name="Tavolix tray demo"
fi
mkdir -p "$shots"

e2e_require_tools gdbus lxqt-panel
e2e_start_desktop  # icewm as the window manager; its own XEmbed tray is not the one tested
export DBUS_SESSION_BUS_ADDRESS=$bus

# call DEST PATH METHOD ARGS...: a D-Bus method call on the session bus; its reply printed.
call() {
  local dest=$1 path=$2 method=$3
  shift 3
  gdbus call --session --timeout 5 --dest "$dest" --object-path "$path" --method "$method" \
    -- "$@" 2>/dev/null
}
# property DEST PATH INTERFACE NAME
property() {
  call "$1" "$2" org.freedesktop.DBus.Properties.Get "$3" "$4"
}
watcher_property() {
  property org.kde.StatusNotifierWatcher /StatusNotifierWatcher org.kde.StatusNotifierWatcher "$1"
}

host_registered() {
  [[ "$(watcher_property IsStatusNotifierHostRegistered)" == "(<true>,)" ]]
}

panels=0
start_panel() {
  panels=$((panels + 1))
  e2e_spawn "panel$panels" lxqt-panel --configfile "$E2E_TMP/panel.conf"
  panel_pid=$E2E_LAST_PID
  e2e_wait "lxqt-panel's StatusNotifierItem host" host_registered
}
{
  echo "panels=panel1"
  echo "[panel1]"
  echo "plugins=statusnotifier"
  echo "position=Top"
  echo "[statusnotifier]"
  echo "type=statusnotifier"
} >"$E2E_TMP/panel.conf"
start_panel

# The program's item among the watcher's (entries are "service/path"). Sets $service and $item.
item_registered() {
  local entry pid
  for entry in $(watcher_property RegisteredStatusNotifierItems | grep -oE "'[^']+'" | tr -d "'"); do
    service=${entry%%/*}
    item=/${entry#*/}
    pid=$(call org.freedesktop.DBus / org.freedesktop.DBus.GetConnectionUnixProcessID \
      "'$service'" | grep -oE '[0-9]+' | tail -n 1) || continue
    [[ "$pid" == "$program_pid" ]] && return 0
  done
  return 1
}

# The item's menu: a real DBusMenu object, with the program's items. Sets $menu and $ids
# (label -> DBusMenu id). The program also has the pause items; those not shown are skipped.
declare -A ids
want_rows="Hide/Show Reset - Quit"
[[ "$mode" == app ]] && want_rows="Hide/Show Reset - Pause for 1 hour Pause until tomorrow - Quit"
menu_exported() {
  menu=$(property "$service" "$item" org.kde.StatusNotifierItem Menu |
    sed -n "s/^(<objectpath '\(.*\)'>,)\$/\1/p")
  [[ -n "$menu" && "$menu" != /NO_DBUSMENU ]] || return 1
  local layout child id label rows=()
  layout=$(call "$service" "$menu" com.canonical.dbusmenu.GetLayout 0 -1 '[]') || return 1
  ids=()
  # Each child is "<(ID, {PROPERTIES}": a label, or the separator's type.
  while read -r child; do
    id=$(sed -E 's/^<\(([0-9]+),.*/\1/' <<<"$child")
    if grep -q "'visible': <false>" <<<"$child"; then
      continue
    elif grep -q "'type': <'separator'>" <<<"$child"; then
      rows+=(-)
    else
      label=$(sed -nE "s/.*'label': <'([^']*)'>.*/\1/p" <<<"$child")
      rows+=("$label")
      ids[$label]=$id
    fi
  done < <(grep -oE "<\([0-9]+, \{[^}]*\}" <<<"$layout")
  menu_rows="${rows[*]}"
  [[ "$menu_rows" == "$want_rows" ]]
}

check_item() {
  e2e_wait "the program's item registered with the watcher" item_registered
  e2e_log "item $service$item"
  if ! e2e_wait_quiet "$E2E_DEADLINE" menu_exported; then
    e2e_fail "menu \"${menu:-}\" reads \"${menu_rows:-}\", not \"$want_rows\""
  fi
  e2e_log "menu $menu: $menu_rows"
}
main_shown() {
  [[ -n "$(e2e_window_by_name "$window_name")" ]]
}
main_hidden() {
  ! main_shown
}
main_active() {
  local window
  window=$(e2e_window_by_name "$window_name")
  [[ -n "$window" && "$(xdotool getactivewindow 2>/dev/null)" == "$window" ]]
}

# click LABEL: the host's "clicked" event on a menu item.
click() {
  call "$service" "$menu" com.canonical.dbusmenu.Event "${ids[$1]}" "'clicked'" '<0>' 0 \
    >/dev/null || e2e_fail "the menu took no \"clicked\" event for $1"
}
# activate: the host's Activate, as on a left click.
activate() {
  call "$service" "$item" org.kde.StatusNotifierItem.Activate 0 0 >/dev/null ||
    e2e_fail "the item took no Activate"
}

# A panel that comes again finds the item again, menu and all.
restart_panel() {
  kill "$panel_pid"
  e2e_wait "the panel to end" e2e_gone "$panel_pid"
  start_panel
  check_item
}

if [[ "$mode" == app ]]; then
  app_install "$program" "$sample"
  e2e_spawn tavolix "$APP_BIN"
  program_pid=$E2E_LAST_PID
  # shellcheck disable=SC2034  # read by app_wait_end
  APP_PID=$program_pid
  e2e_wait "the main window" main_shown
  check_item
  e2e_screenshot "$shots/tray-sni-app-screen.png"
  activate
  e2e_wait "Activate to hide the main window" main_hidden
  activate
  e2e_wait "Activate to show the main window, active" main_active
  click Hide/Show
  e2e_wait "Hide/Show to hide the main window" main_hidden
  restart_panel
  click Hide/Show
  e2e_wait "Hide/Show to show the main window, active" main_active
  # Reset neither hides nor shows; the event's reply comes once the command has run. Under
  # load the active window was seen to be another for a moment (and the main window again at
  # once), so a box or a hide that stays is what fails.
  click Reset
  e2e_wait "the main window to stay shown and active after Reset" main_active
  click Quit
  app_wait_end "on Quit from the D-Bus menu"
  echo "PASS: the program's tray item, its D-Bus menu and activation under lxqt-panel"
  exit 0
fi

e2e_spawn demo "$program"
program_pid=$E2E_LAST_PID
out="$E2E_TMP/demo.out"
e2e_wait "the demo's tray icon" e2e_line_in "$out" '^tray added$'
e2e_line_in "$out" '^host status-notifier$' || e2e_fail "the demo did not take the D-Bus tray"
check_item
e2e_screenshot "$shots/tray-sni-screen.png"

count() {
  grep -cE "$1" "$out" || true
}
# count_is N PATTERN: the demo printed exactly N lines matching PATTERN.
count_is() {
  [[ "$(count "$2")" == "$1" ]]
}
# choose LABEL ID: clicks the item and waits for one more command ID.
choose() {
  local before
  before=$(count "^command $2\$")
  click "$1"
  e2e_wait "command $2 from $1" count_is $((before + 1)) "^command $2\$"
}
# activated: Activate, and one more Hide/Show.
activated() {
  local before
  before=$(count '^command 40001$')
  activate
  e2e_wait "Activate to run Hide/Show" count_is $((before + 1)) '^command 40001$'
}

main_hidden || e2e_fail "the main window is on screen before Hide/Show"
choose Reset 32771
main_hidden || e2e_fail "Reset showed the main window"
choose Hide/Show 40001
e2e_wait "Hide/Show to show the main window, active" main_active
activated
e2e_wait "Activate to hide the main window" main_hidden
e2e_line_in "$out" '^activated trigger$' || e2e_fail "Activate did not arrive as a trigger"

restart_panel
activated
e2e_wait "Activate to show the main window, active" main_active

choose Quit 57665
e2e_wait "the demo to end" e2e_gone "$program_pid"
status=0
wait "$program_pid" || status=$?
((status == 0)) || e2e_fail "the demo ended with status $status"
echo "PASS: tray item, its D-Bus menu and activation under lxqt-panel"
