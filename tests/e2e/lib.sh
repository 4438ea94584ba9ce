# Real-desktop test helpers: a private Xvfb display with icewm, waits with deadlines, cleanup.
# Source it from a test script (bash), then call e2e_start_desktop. Everything it starts is
# stopped by pid when the script exits, however it exits.

set -euo pipefail

E2E_PIDS=()
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/tavolix-e2e.XXXXXX")
E2E_DEADLINE=${E2E_DEADLINE:-20}  # seconds any single wait may take

e2e_cleanup() {
  local i pid
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${E2E_PIDS[i]}
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      # Give it the deadline to go, then make sure it does.
      if ! e2e_wait_quiet 5 e2e_gone "$pid"; then
        kill -9 "$pid" 2>/dev/null || true
      fi
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

e2e_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

e2e_log() {
  echo "e2e: $*" >&2
}

e2e_gone() {
  ! kill -0 "$1" 2>/dev/null
}

# e2e_wait_quiet SECONDS CMD...: runs CMD until it succeeds; false once SECONDS have passed.
e2e_wait_quiet() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    if ((SECONDS >= end)); then
      return 1
    fi
    sleep 0.02
  done
}

# e2e_wait WHAT CMD...: like e2e_wait_quiet with the standard deadline; fails the test on time-out.
e2e_wait() {
  local what=$1
  shift
  e2e_wait_quiet "$E2E_DEADLINE" "$@" || e2e_fail "timed out waiting for $what"
}

# The tools the desktop needs. Without them the test is skipped (77), except in CI.
e2e_require_tools() {
  local tool missing=()
  for tool in Xvfb icewm xwininfo xprop xdotool import "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  if ((${#missing[@]} > 0)); then
    if [[ "${CI:-}" == true ]]; then
      e2e_fail "missing tools: ${missing[*]}"
    fi
    echo "SKIP: missing tools: ${missing[*]}" >&2
    exit 77
  fi
}

# e2e_gi_python CHECK: the Python whose GObject introspection passes CHECK (Debian's, not one
# of a user's own), printed; false when there is none.
e2e_gi_python() {
  local candidate
  for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c "$1" 2>/dev/null; then
      echo "$candidate"
      return 0
    fi
  done
  return 1
}

# e2e_spawn NAME CMD...: starts CMD in the background with its output in $E2E_TMP/NAME.out and
# .err, and remembers its pid for the cleanup. Sets E2E_LAST_PID.
e2e_spawn() {
  local name=$1
  shift
  "$@" >"$E2E_TMP/$name.out" 2>"$E2E_TMP/$name.err" &
  E2E_LAST_PID=$!
  E2E_PIDS+=("$E2E_LAST_PID")
}

# e2e_xdo ARGS...: xdotool with the deadline; its --sync waits have none of their own.
e2e_xdo() {
  timeout "$E2E_DEADLINE" xdotool "$@"
}

e2e_display_up() {
  xwininfo -root >/dev/null 2>&1
}

e2e_tray_up() {
  xwininfo -root -tree 2>/dev/null | grep -qiE 'sys(tem)?tray'
}

# The work area icewm publishes: "left top right bottom" (exclusive right and bottom).
e2e_work_area() {
  local values
  values=$(xprop -root -notype _NET_WORKAREA 2>/dev/null | sed -n 's/^_NET_WORKAREA = //p')
  [[ -n "$values" ]] || return 1
  local x y w h
  IFS=', ' read -r x y w h _ <<<"$values"
  echo "$x $y $((x + w)) $((y + h))"
}

e2e_work_area_excludes_taskbar() {
  local l t r b
  read -r l t r b <<<"$(e2e_work_area)" || return 1
  ((b - t < E2E_SCREEN_HEIGHT))
}

# e2e_start_desktop [top]: Xvfb on the first free display from :50 up, 1280x800x24 (or
# E2E_SCREEN_WIDTH x E2E_SCREEN_HEIGHT), and icewm
# with a private configuration (taskbar at the top with "top"); returns once the tray is there
# and the work area excludes the taskbar. Exports DISPLAY and a private XDG_RUNTIME_DIR, HOME
# XDG_CONFIG_HOME and XDG_DATA_HOME, and makes Qt use X11.
e2e_start_desktop() {
  local where=${1:-bottom}
  e2e_require_tools
  E2E_SCREEN_WIDTH=${E2E_SCREEN_WIDTH:-1280}
  E2E_SCREEN_HEIGHT=${E2E_SCREEN_HEIGHT:-800}
  local n xvfb=""
  for ((n = 50; n < 100; n++)); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    e2e_spawn "xvfb-$n" Xvfb ":$n" -nolisten tcp -screen 0 "${E2E_SCREEN_WIDTH}x${E2E_SCREEN_HEIGHT}x24"
    xvfb=$E2E_LAST_PID
    export DISPLAY=":$n"
    # Either the server answers, or it died because another one took the number first. A
    # display that answers may still be that other one's, started at the same moment: the
    # lock file names the server that won.
    if e2e_wait_quiet "$E2E_DEADLINE" e2e_server_settled "$xvfb"; then
      if e2e_display_up && e2e_server_ours "$n" "$xvfb"; then
        break
      fi
      kill "$xvfb" 2>/dev/null || true
    else
      e2e_fail "Xvfb :$n neither started nor ended"
    fi
    xvfb=""
  done
  [[ -n "$xvfb" ]] || e2e_fail "no free X display from :50 to :99"
  e2e_log "Xvfb on $DISPLAY"

  e2e_private_session
  if [[ "$where" == top ]]; then
    e2e_icewm_preferences TaskBarAtTop=1
  else
    e2e_icewm_preferences
  fi
  e2e_spawn icewm env ICEWM_PRIVCFG="$E2E_TMP/icewm" icewm
  e2e_wait "the tray of icewm" e2e_tray_up
  e2e_wait "icewm's work area" e2e_work_area_excludes_taskbar
}

# e2e_private_session: private runtime, home and configuration folders for the programs started
# from now on, Qt on X11, no session bus or Wayland display of the caller's.
e2e_private_session() {
  mkdir -p "$E2E_TMP/runtime" "$E2E_TMP/home" "$E2E_TMP/config" "$E2E_TMP/icewm"
  chmod 700 "$E2E_TMP/runtime"
  export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
  export HOME="$E2E_TMP/home"
  export XDG_CONFIG_HOME="$E2E_TMP/config"
  export XDG_DATA_HOME="$E2E_TMP/data"
  export QT_QPA_PLATFORM=xcb
  unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
}

# e2e_icewm_preferences PREFERENCE...: icewm's private preferences, no clock or workspace
# buttons on the taskbar (they only move the tray about), and these lines.
e2e_icewm_preferences() {
  {
    echo "TaskBarShowClock=0"
    echo "TaskBarShowWorkspaces=0"
    printf '%s\n' "$@"
  } >"$E2E_TMP/icewm/preferences"
}

# e2e_restart_icewm PREFERENCE...: ends this test's icewm, waits for its tray to go, and starts
# icewm again with these preferences; returns once the work area leaves out its taskbar.
e2e_restart_icewm() {
  local pid icewm_pid=""
  for pid in "${E2E_PIDS[@]}"; do
    [[ "$(cat "/proc/$pid/comm" 2>/dev/null)" == icewm ]] && icewm_pid=$pid
  done
  [[ -n "$icewm_pid" ]] || e2e_fail "no icewm of this test to restart"
  kill "$icewm_pid"
  e2e_wait "icewm to end" e2e_gone "$icewm_pid"
  e2e_wait "the tray to go" eval '! e2e_tray_up'
  e2e_icewm_preferences "$@"
  e2e_spawn icewm-again env ICEWM_PRIVCFG="$E2E_TMP/icewm" icewm
  e2e_wait "icewm's work area" e2e_work_area_excludes_taskbar
}

e2e_server_settled() {
  e2e_display_up || e2e_gone "$1"
}

# e2e_server_ours N PID: the X server of display :N is process PID (its lock file says so).
e2e_server_ours() {
  [[ "$(tr -dc 0-9 <"/tmp/.X$1-lock" 2>/dev/null)" == "$2" ]] && ! e2e_gone "$2"
}

# e2e_window_by_name NAME: the id of a mapped window with exactly that name.
e2e_window_by_name() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

# e2e_demo_popup DEMO ENTRY_JSON: tavolix-popup-demo shows that entry (for 60 s at most); waits
# for its popup window. Sets demo_pid, demo_out (what the demo reports) and popup_id.
e2e_demo_popup() {
  demo_out="$E2E_TMP/demo.out"
  e2e_spawn demo "$1" --seconds 60 "$2"
  demo_pid=$E2E_LAST_PID
  popup_id=""
  e2e_wait "the popup to appear" e2e_demo_popup_found
}

e2e_demo_popup_found() {
  popup_id=$(e2e_window_by_name "Tavolix popup")
  [[ -n "$popup_id" ]]
}

# e2e_slide_samples: the demo popup's real geometry, sampled until the demo reports the
# slide-in complete, in the array samples; the rectangle it reports shown in sl st sr sb.
e2e_slide_samples() {
  samples=()
  local end=$((SECONDS + E2E_DEADLINE)) g
  while ! e2e_line_in "$demo_out" '^shown '; do
    if g=$(e2e_geometry "$popup_id"); then
      samples+=("$g")
    fi
    ((SECONDS < end)) || e2e_fail "the slide-in did not complete; demo said: $(cat "$demo_out")"
  done
  read -r _ sl st sr sb <<<"$(grep '^shown ' "$demo_out")"
  e2e_log "shown at $sl $st $sr $sb after ${#samples[@]} samples during the slide"
}

# e2e_geometry ID: "left top right bottom" of the window on the screen, or false once it is
# gone or unmapped. xwininfo asks for the absolute position and for the size in two requests,
# so a window that moves in between shows a mix; for an override-redirect window (a child of
# the root) the relative position comes with the size in one reply and is the screen position.
e2e_geometry() {
  local info x y w h which=Absolute
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  grep -q 'Map State: IsViewable' <<<"$info" || return 1
  grep -q 'Override Redirect State: yes' <<<"$info" && which=Relative
  x=$(sed -n "s/^ *$which upper-left X: *//p" <<<"$info")
  y=$(sed -n "s/^ *$which upper-left Y: *//p" <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  echo "$x $y $((x + w)) $((y + h))"
}

# e2e_unmapped ID: the window is gone or not viewable.
e2e_unmapped() {
  ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# e2e_line_in FILE PATTERN: the file has a line matching the extended regex.
e2e_line_in() {
  grep -qE "$2" "$1" 2>/dev/null
}

# e2e_screenshot FILE: the whole screen as a picture.
e2e_screenshot() {
  import -window root "$1"
  e2e_log "screenshot: $1"
}

# e2e_screen_geometry WINDOW: "left top right bottom" on the screen from the absolute position,
# also for a window embedded in the tray; fails while the window is not viewable.
e2e_screen_geometry() {
  local info x y w h
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  grep -q 'Map State: IsViewable' <<<"$info" || return 1
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  echo "$x $y $((x + w)) $((y + h))"
}
