#!/usr/bin/env bash
# The real program as a screen reader finds it over AT-SPI, driven through AT-SPI: the status
# line without a package, Rescan's action once one is there, the interval read-out following the
# slider's value and the edit box's text, the About tab chosen by its action showing its page
# (the version, the links with the link role and actions that open them), Start's action, and
# the popups' captions and lines; then Quit from the tray menu with status 0.
# usage: app_atspi.sh TAVOLIX SAMPLE_PACKAGE OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# skip_or_fail WHAT: a missing tool skips the test (77), except in CI.
skip_or_fail() {
  if [[ "${CI:-}" == true ]]; then
    echo "FAIL: missing tools: $1" >&2
    exit 1
  fi
  echo "SKIP: missing tools: $1" >&2
  exit 77
}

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

# The Python that has the AT-SPI bindings.
python=$(e2e_gi_python 'import gi; gi.require_version("Atspi", "2.0")') ||
  skip_or_fail "python3 with GObject introspection's Atspi"
PATH=$PATH:/usr/libexec:/usr/lib/at-spi2-core
command -v at-spi-bus-launcher >/dev/null 2>&1 || skip_or_fail at-spi-bus-launcher
e2e_require_tools gdbus

# A failure also shows what the program printed and the last tree AT-SPI gave.
e2e_fail() {
  echo "FAIL: $*" >&2
  sed 's/^/program: /' "$E2E_TMP"/tavolix.{out,err} >&2 2>/dev/null || true
  sed 's/^/at-spi: /' "$E2E_TMP/tree" >&2 2>/dev/null || true
  tail -n 5 "$E2E_TMP/probe.err" 2>/dev/null | sed 's/^/probe: /' >&2 || true
  import -window root "$shots/app-atspi-failure.png" 2>/dev/null || true
  exit 1
}

mkdir -p "$shots"
e2e_start_desktop bottom
export DBUS_SESSION_BUS_ADDRESS=$bus

# The accessibility bus, and Qt's bridge to it whether or not a screen reader says it runs.
a11y_bus_up() {
  [[ "$(gdbus call --session --timeout 5 --dest org.freedesktop.DBus --object-path / \
    --method org.freedesktop.DBus.NameHasOwner org.a11y.Bus 2>/dev/null)" == "(true,)" ]]
}
e2e_spawn a11y-bus at-spi-bus-launcher --launch-immediately
e2e_wait "the accessibility bus" a11y_bus_up
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# Links open through the desktop's xdg-open: this one writes down what it was given.
mkdir -p "$E2E_TMP/bin"
opened="$E2E_TMP/opened"
cat >"$E2E_TMP/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$opened"
EOF
chmod +x "$E2E_TMP/bin/xdg-open"
export PATH="$E2E_TMP/bin:$PATH"

probe() {
  "$python" "$here/atspi_probe.py" "$@" 2>>"$E2E_TMP/probe.err"
}
# tree: what AT-SPI gives of the program now, one object a line, into $E2E_TMP/tree.
tree() {
  probe tree "$APP_PID" >"$E2E_TMP/tree.new" || return 1
  mv "$E2E_TMP/tree.new" "$E2E_TMP/tree"
}
# field ROLE NAME COLUMN: that column (3 description, 4 states, 5 actions, 6 value, 7 text) of
# the first object of the last tree with that role ("*": any) and name; false if there is none.
field() {
  awk -F'\t' -v role="$1" -v name="$2" -v column="$3" '
    (role == "*" || $1 == role) && $2 == name { print $column; found = 1; exit }
    END { exit !found }' "$E2E_TMP/tree"
}
# in_tree ROLE NAME STATE...: the last tree has the object, with each STATE and without each
# -STATE.
in_tree() {
  local role=$1 name=$2 states state
  shift 2
  states=$(field "$role" "$name" 4) || return 1
  for state; do
    if [[ "$state" == -* ]]; then
      [[ ",$states," != *",${state#-},"* ]] || return 1
    else
      [[ ",$states," == *",$state,"* ]] || return 1
    fi
  done
}
# has ROLE NAME STATE...: in_tree on a tree fetched now.
has() {
  tree && in_tree "$@"
}
# not_showing ROLE NAME: no object with that role and name is on screen.
not_showing() {
  tree || return 1
  field "$1" "$2" 1 >/dev/null || return 0
  in_tree "$1" "$2" -showing
}
# reads ROLE NAME COLUMN TEXT: the object is on screen and that column of it is TEXT.
reads() {
  has "$1" "$2" showing && [[ "$(field "$1" "$2" "$3")" == "$4" ]]
}
# act COMMAND ROLE NAME ARGUMENT: an action by its name, a value or a text through AT-SPI (see
# atspi_probe.py).
act() {
  probe "$1" "$APP_PID" "$2" "$3" "$4" || e2e_fail "AT-SPI could not $1 \"$4\" on $2 \"$3\""
}
# The read-out: the label described as the current interval, on screen, reading TEXT.
read_out_is() {
  reads label "$1" 3 "Current interval"
}
opened_line() {
  grep -qxF "$1" "$opened" 2>/dev/null
}

# Without a package the status line says so, and Start cannot be pressed.
app_install "$program"
app_start
e2e_wait "the program on the AT-SPI bus" tree
e2e_wait "the status line \"No files founded !\"" has label "No files founded !" showing
has "push button" Start showing -sensitive || e2e_fail "Start can be pressed without a package"

# With one in the folder, Rescan (by its action) finds it: the status line goes, Start can go.
cp "$sample" "$E2E_TMP/program/"
act action "push button" Rescan Press
e2e_wait "Rescan to clear the status line" not_showing label "No files founded !"
e2e_wait "Rescan to enable Start" has "push button" Start showing sensitive

# The read-out follows the slider's value and the edit box's text; each control follows too.
e2e_wait "the read-out 0:00:10" read_out_is 0:00:10
act set-value slider Interval 75
e2e_wait "the read-out to follow the slider to 0:01:15" read_out_is 0:01:15
e2e_wait "the edit box to follow the slider" reads text "Interval in seconds" 7 75
act set-text text "Interval in seconds" 3600
e2e_wait "the read-out to follow the edit box to 1:00:00" read_out_is 1:00:00
e2e_wait "the slider to follow the edit box" reads slider Interval 6 3600
act set-text text "Interval in seconds" 10
e2e_wait "the read-out back at 0:00:10" read_out_is 0:00:10

# The About tab by its action: its page comes, the Settings page goes.
act action "page tab" About... Press
# Qt names the tab list after its current tab.
e2e_wait "the About... tab to be the current one" has "page tab list" About... showing
e2e_wait "the version on the About page" has label "Tavolix v1.0" showing
for shown in "label/Written by :" "label/Homepage :" "link/Tavolix team" \
  "link/https://tavolix.example.org"; do
  in_tree "${shown%%/*}" "${shown#*/}" showing ||
    e2e_fail "\"${shown#*/}\" is not on the About page"
done
for gone in "slider/Interval" "label/0:00:10" "push button/Start"; do
  not_showing "${gone%%/*}" "${gone#*/}" || e2e_fail "\"${gone#*/}\" still shows on the About page"
done
e2e_screenshot "$shots/app-atspi-about.png"

# The links, by their actions, open their addresses; a link opened reads as visited.
[[ "$(field link "Tavolix team" 3)" == "eMail : tavolix@example.org" ]] ||
  e2e_fail "the author's link is described as \"$(field link "Tavolix team" 3)\""
act action link "https://tavolix.example.org" Press
e2e_wait "the homepage link to open its address" opened_line "https://tavolix.example.org"
act action link "Tavolix team" Press
e2e_wait "the author's link to open a mail" opened_line "mailto:tavolix@example.org?subject=Tavolix"
e2e_wait "the homepage link to read as visited" has link "https://tavolix.example.org" visited

act action "page tab" Settings Press
e2e_wait "the Settings page back" has slider Interval showing
not_showing label "Tavolix v1.0" || e2e_fail "the version still shows on the Settings page"

# Start by its action; after the interval the popup reads as the entry it shows.
started=$SECONDS
act action "push button" Start Press
e2e_wait "Start to hide the main window" app_main_hidden
# popup_reads N CAPTION LINES: the Nth popup is on screen as a notification, and AT-SPI gives its
# caption and lines (joined by \n) as its name and description.
popup_reads() {
  E2E_DEADLINE=30 e2e_wait "popup $1 \"$2\"" reads notification "$2" 3 "$3"
  local waited=$((SECONDS - started))
  ((waited >= 9)) || e2e_fail "popup $1 came after ${waited}s, before the 10s interval"
  e2e_log "popup $1 \"$2\" after ${waited}s"
  e2e_wait "popup $1's window" app_popup_shown
  APP_LAST_GEOMETRY=""
  e2e_wait "popup $1 to finish sliding out" app_popup_settled
}
popup_reads 1 "Ctrl+Alt+T" "Opens a terminal on most Linux desktops."
e2e_screenshot "$shots/app-atspi-popup.png"

# A click on it brings the next entry, whose two lines come joined.
read -r l t r b <<<"$APP_LAST_GEOMETRY"
started=$SECONDS
xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click 1
e2e_wait "the popup to go on a click" not_showing notification "Ctrl+Alt+T"
second='Searches back through the commands you typed.'
second+='\nPress Ctrl+R again for the next older match, Enter to run it.'
popup_reads 2 "Ctrl+R (in a shell)" "$second"

app_menu Up Return  # Quit, the last item
app_wait_end "on Quit"
echo "PASS: status line, Rescan, read-out, tabs, links, Start and two popups over AT-SPI; Quit"
