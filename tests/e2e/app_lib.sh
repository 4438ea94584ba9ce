# Helpers for the real program on the private desktop of lib.sh: a copy of the program with a
# package folder of its own, its main window, its tray icon and menu, its popup.
# Source lib.sh first, then this; app_start needs e2e_start_desktop to have run.
# shellcheck shell=bash disable=SC2034  # APP_* are read by the scripts that source this

# app_begin TAVOLIX SAMPLE_PACKAGE OUTDIR: how a test of the program begins. Sets program,
# sample and shots (OUTDIR, made, for screenshots), starts the private desktop and installs the
# program with the sample.
app_begin() {
  program=$1
  sample=$2
  shots=$3
  e2e_start_desktop
  mkdir -p "$shots"
  app_install "$program" "$sample"
}

# app_install PROGRAM PACKAGE...: copies the program and the packages into a folder of its own,
# so the packages of the build tree are not found. Sets APP_BIN.
app_install() {
  local program=$1
  shift
  mkdir -p "$E2E_TMP/program"
  cp "$program" "$E2E_TMP/program/tavolix"
  (($# == 0)) || cp "$@" "$E2E_TMP/program/"
  APP_BIN="$E2E_TMP/program/tavolix"
  APP_INI="$XDG_CONFIG_HOME/tavolix/tavolix.ini"
}

# app_start: starts the copy; waits for its main window and its icon in the tray. Sets APP_PID,
# APP_MAIN (the main window) and APP_ICON (the icon's window in icewm's tray).
app_start() {
  e2e_spawn tavolix "$APP_BIN"
  APP_PID=$E2E_LAST_PID
  e2e_wait "the main window" app_main_shown
  e2e_wait "the tray icon" app_icon_in_tray
}

app_main_shown() {
  APP_MAIN=$(e2e_window_by_name Tavolix)
  [[ -n "$APP_MAIN" ]]
}

app_main_hidden() {
  [[ -z "$(e2e_window_by_name Tavolix)" ]]
}

# The main window is on screen and icewm has made it the active window.
app_main_active() {
  app_main_shown && [[ "$(xdotool getactivewindow 2>/dev/null)" == "$APP_MAIN" ]]
}

app_icon_in_tray() {
  APP_ICON=$(xwininfo -root -tree | grep -A3 'YXTrayEmbedder' |
    grep -m1 -o '0x[0-9a-f]* "[^"]*": ("tavolix" ' | cut -d' ' -f1) || return 1
  [[ -n "$APP_ICON" ]] && e2e_screen_geometry "$APP_ICON" >/dev/null
}

# The popup on screen. Sets APP_POPUP.
app_popup_shown() {
  APP_POPUP=$(xdotool search --onlyvisible --name '^Tavolix popup' 2>/dev/null | head -n 1)
  [[ -n "$APP_POPUP" ]]
}

app_popup_hidden() {
  ! app_popup_shown
}

# The popup has stopped growing: two looks in a row find the same rectangle.
APP_LAST_GEOMETRY=""
app_popup_settled() {
  local g
  g=$(e2e_geometry "$APP_POPUP") || return 1
  if [[ "$g" == "$APP_LAST_GEOMETRY" ]]; then
    return 0
  fi
  APP_LAST_GEOMETRY=$g
  e2e_wait_quiet 1 app_geometry_changed "$g" || true
  return 1
}

app_geometry_changed() {
  [[ "$(e2e_geometry "$APP_POPUP" 2>/dev/null)" != "$1" ]]
}

# The program's menu on screen: a mapped window of the program other than the main window, the
# popup (Qt appends the program's name to its title) and the tray icon's tooltip. Sets APP_MENU.
app_menu_open() {
  local id g l t r b
  APP_MENU=""
  for id in $(xwininfo -root -children | grep -F '("tavolix" ' | grep -vF '"Tavolix popup' |
    awk '{print $1}'); do
    (($(printf '%d' "$id") == ${APP_MAIN:-0})) && continue
    g=$(e2e_geometry "$id") || continue
    read -r l t r b <<<"$g"
    ((r - l > 8 && b - t > 8)) || continue
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP && continue
    APP_MENU=$id
    return 0
  done
  return 1
}

app_menu_closed() {
  ! app_menu_open
}

# app_menu KEYS...: opens the tray menu with a right-click and picks an item with KEYS (the
# command comes only with the final Return). A click that lands while the icon is still being
# embedded, or keys that come before the menu has the keyboard, are lost: then Escape closes
# the menu without a command and it tries again, until the deadline. Qt: two presses of a
# button close in time and place make a double-click, so the clicks alternate between the
# icon's left and right parts.
APP_CLICKS=0
app_menu() {
  local l t r b x end=$((SECONDS + E2E_DEADLINE))
  read -r l t r b <<<"$(e2e_screen_geometry "$APP_ICON")"
  while ((SECONDS < end)); do
    if ! app_menu_open; then
      x=$((l + (r - l) / 6))
      ((APP_CLICKS++ % 2 == 0)) || x=$((r - 1 - (r - l) / 6))
      xdotool mousemove "$x" "$(((t + b) / 2))" click 3
      e2e_wait_quiet 2 app_menu_open || continue
    fi
    xdotool key --delay 50 "$@"
    e2e_wait_quiet 2 app_menu_closed && return 0
    xdotool key Escape
    e2e_wait_quiet 2 app_menu_closed || true
  done
  e2e_fail "timed out choosing $* in the tray menu"
}

# Presses Start with the keyboard: the focus starts on the tab strip, Start is the next stop.
app_press_start() {
  e2e_xdo windowactivate --sync "$APP_MAIN" >/dev/null 2>&1 || true
  e2e_wait "the main window to be active" app_main_active
  xdotool key Tab space
}

# app_setting KEY: the value in section [Main] of the settings file.
app_setting() {
  awk -F= -v key="$1" '
    /^\[/ { main = tolower($0) == "[main]" }
    main && tolower($1) == tolower(key) { print $2; exit }' "$APP_INI" 2>/dev/null
}

# app_wait_end HOW: the program ends (HOW says after what) with status 0.
app_wait_end() {
  e2e_wait "the program to end $1" e2e_gone "$APP_PID"
  local status=0
  wait "$APP_PID" || status=$?
  ((status == 0)) || e2e_fail "the program ended $1 with status $status"
}

# app_second_start: starts a second copy, which must end with status 0 and leave one main
# window and one tray icon at most.
app_second_start() {
  local status=0 pid
  "$APP_BIN" >"$E2E_TMP/second.out" 2>"$E2E_TMP/second.err" &
  pid=$!
  E2E_PIDS+=("$pid")
  e2e_wait "the second copy to end" e2e_gone "$pid"
  wait "$pid" || status=$?
  ((status == 0)) || e2e_fail "the second copy ended with status $status: $(cat "$E2E_TMP/second.err")"
  kill -0 "$APP_PID" 2>/dev/null || e2e_fail "the second start ended the first copy"
}

# The main window is minimised (iconic) by the window manager, not hidden or gone.
app_main_iconic() {
  local id
  for id in $(xdotool search --name '^Tavolix$' 2>/dev/null); do
    xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'window state: Iconic' && return 0
  done
  return 1
}

# app_term_within_second WHAT: SIGTERM ends the program within a second with status 0.
app_term_within_second() {
  local start=$EPOCHREALTIME ms status=0
  kill -TERM "$APP_PID"
  e2e_wait_quiet 5 e2e_gone "$APP_PID" || e2e_fail "SIGTERM with $1 did not end the program"
  ms=$(((${EPOCHREALTIME/./} - ${start/./}) / 1000))
  wait "$APP_PID" || status=$?
  ((status == 0)) || e2e_fail "SIGTERM with $1 ended the program with status $status"
  ((ms <= 1000)) || e2e_fail "SIGTERM with $1 took $ms ms to end the program"
  e2e_log "SIGTERM with $1: ended in $ms ms"
}

