#!/usr/bin/env bash
# Real desktop: the tray icon sits sharp in icewm's tray, its right-click menu shows the three
# items and the separator, keyboard choices reach the main window as commands, Hide/Show shows
# and hides that window, the icon comes back when the tray is restarted, and Quit ends the
# program.
# Usage: tray_menu.sh TRAY_DEMO SCREENSHOT_DIR [SCALE]   (SCALE: QT_SCALE_FACTOR, default 1)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"

# A failure also shows what the demo printed, which tells how far the clicks got.
e2e_fail() {
  echo "FAIL: $*" >&2
  sed 's/^/demo: /' "$E2E_TMP/demo.out" "$E2E_TMP/demo.err" >&2 2>/dev/null || true
  import -window root "$shots/$tag-failure.png" 2>/dev/null || true
  xwininfo -root -children 2>/dev/null | grep -F "$name" >&2 || true
  exit 1
}

demo=$1
shots=$2
scale=${3:-1}
art="$here/../../res/art/icon"
name=$(basename "$demo")  # Qt names the icon's and the menu's windows after the program
tag="tray-x$scale"
mkdir -p "$shots"

e2e_require_tools convert compare
e2e_start_desktop

QT_SCALE_FACTOR=$scale e2e_spawn demo "$demo"
demo_pid=$E2E_LAST_PID
out="$E2E_TMP/demo.out"
e2e_wait "the demo's tray icon" e2e_line_in "$out" '^tray added$'
e2e_line_in "$out" '^host xembed$' || e2e_fail "the demo did not take icewm's XEmbed tray"

# The icon's window as icewm's tray embeds it, mapped and inside the tray. Sets $icon.
icon_in_tray() {
  icon=$(xwininfo -root -tree | grep -A3 'YXTrayEmbedder' |
    grep -m1 -o "0x[0-9a-f]* \"$name\"" | cut -d' ' -f1) || return 1
  [[ -n "$icon" ]] && e2e_screen_geometry "$icon" >/dev/null
}
e2e_wait "the icon embedded in icewm's tray" icon_in_tray
read -r il it ir ib <<<"$(e2e_screen_geometry "$icon")"
iw=$((ir - il))
ih=$((ib - it))
e2e_log "tray icon $icon at $il $it, $iw x $ih"

screen="$shots/$tag-screen.png"
e2e_screenshot "$screen"
# The end of the taskbar with the tray, enlarged for a look.
convert "$screen" -crop "$((iw + 40))x$((ih + 8))+$((il - 20))+$((it - 4))" +repage -scale 800% \
  "$shots/$tag-icon.png"

# Sharp: the icon on screen is the picture drawn for the slot's size, not another one scaled.
picture="$art/129-$iw.png"
if [[ $iw -eq $ih && -f "$picture" ]]; then
  background=$(convert "$screen" -format "%[pixel:p{$il,$it}]" info:)
  convert -size "${iw}x${ih}" "xc:$background" "$picture" -composite "$E2E_TMP/expected.png"
  convert "$screen" -crop "${iw}x${ih}+$il+$it" +repage "$E2E_TMP/shown.png"
  differ=$(compare -metric AE -fuzz 12% "$E2E_TMP/expected.png" "$E2E_TMP/shown.png" null: 2>&1) ||
    true
  ((differ * 100 <= iw * ih * 3)) ||
    e2e_fail "$differ of $((iw * ih)) pixels of the icon differ from $(basename "$picture")"
else
  e2e_log "no ${iw} x ${ih} picture of the icon: sharpness not checked"
fi

# A mapped top-level window of the program other than the main window: its menu. Sets $menu.
menu_open() {
  local id
  menu=""
  for id in $(xwininfo -root -children | awk -v n="\"$name\":" '$2 == n {print $1}'); do
    read -r ml mt mr mb <<<"$(e2e_screen_geometry "$id")" || continue
    if ((mr - ml > 8 && mb - mt > 8)); then
      menu=$id
      return 0
    fi
  done
  return 1
}
menu_closed() {
  ! menu_open
}

# One letter per band of rows inside the menu's frame: T a row of text, R a rule across (the
# separator); blank rows only divide bands.
menu_bands() {
  convert "$1" -shave "$((3 * scale))x$((3 * scale))" -colorspace gray -depth 8 txt:- |
    awk -F'[,: ()]+' '
      NR > 1 { y = $2; v = $4; width[y]++; if (v < 100) dark[y]++; else if (v < 215) mid[y]++
               if (y > last) last = y }
      END {
        bands = ""; previous = ""
        for (y = 0; y <= last; y++) {
          c = ""
          if (dark[y] == 0 && mid[y] >= 0.7 * width[y]) c = "R"
          else if (dark[y] + mid[y] > 0) c = "T"
          if (c != "" && c != previous) bands = bands c
          previous = c
        }
        print bands
      }'
}

# open_menu: right-click the icon; waits for the menu. Sets $menu. Qt: a second press of the
# same button close in time and place is a double-click, which opens no menu, so the clicks
# alternate between the icon's left and right parts. X11: a menu opened while the focus is
# still leaving a window just hidden closes at once (the demo prints "menu closed" with no
# command); then the click is made again.
clicks=0
closed_count() {
  grep -c '^menu closed$' "$out" || true
}
menu_open_or_closed() {
  menu_open || (($(closed_count) > closed_before))
}
open_menu() {
  local end=$((SECONDS + E2E_DEADLINE)) x
  while ((SECONDS < end)); do
    x=$((il + iw / 6))
    ((clicks++ % 2 == 0)) || x=$((ir - 1 - iw / 6))
    closed_before=$(closed_count)
    xdotool mousemove "$x" "$(((it + ib) / 2))"
    xdotool click 3
    e2e_wait "the tray menu" menu_open_or_closed
    if menu_open; then
      return 0
    fi
    e2e_log "the menu closed as it opened; clicking again"
  done
  e2e_fail "the tray menu never stayed open"
}

# choose KEYS... EXPECTED: picks an item with the keyboard, waits for the command line.
choose() {
  local expected=${*: -1}
  local keys=("${@:1:$#-1}")
  xdotool key --delay 50 "${keys[@]}"
  e2e_wait "command $expected" e2e_line_in "$out" "^command $expected\$"
  e2e_wait "the menu to close" menu_closed
}

open_menu
read -r ml mt mr mb <<<"$(e2e_screen_geometry "$menu")"
e2e_log "menu $menu at $ml $mt, $((mr - ml)) x $((mb - mt))"
# Qt keeps the menu on the screen and off the taskbar, next to the pointer.
px=$(xdotool getmouselocation | sed -n 's/^x:\([0-9]*\) .*/\1/p')
((ml <= px && px <= mr && mb <= it + 1)) || e2e_fail "menu at $ml $mt $mr $mb, pointer at $px"
e2e_screenshot "$E2E_TMP/menu-screen.png"
convert "$E2E_TMP/menu-screen.png" -crop "$((mr - ml))x$((mb - mt))+$ml+$mt" +repage \
  "$shots/$tag-menu.png"
bands=$(menu_bands "$shots/$tag-menu.png")
[[ "$bands" == TTRT ]] || e2e_fail "menu rows read \"$bands\", not Hide/Show, Reset, rule, Quit"

choose Down Down Return 32771  # Reset

# Hide/Show shows the hidden main window, the second one hides it again.
main_shown() {
  [[ -n "$(e2e_window_by_name "Tavolix tray demo")" ]]
}
main_hidden() {
  ! main_shown
}
# Shown and made the active window by icewm, which settles the window before the next click.
main_active() {
  local window
  window=$(e2e_window_by_name "Tavolix tray demo")
  [[ -n "$window" && "$(xdotool getactivewindow 2>/dev/null)" == "$window" ]]
}
main_hidden || e2e_fail "the main window is on screen before Hide/Show"
open_menu
choose Down Return 40001
e2e_wait "the main window, active" main_active
open_menu
choose Down Return 40001
e2e_wait "the main window to hide" main_hidden

# A tray that goes and comes again gets the icon again: icewm restarted with the same settings.
e2e_restart_icewm
e2e_wait "the tray of the new icewm" e2e_tray_up
e2e_wait "the icon embedded in the new tray" icon_in_tray
read -r il it ir ib <<<"$(e2e_screen_geometry "$icon")"
iw=$((ir - il))
e2e_log "tray icon again $icon at $il $it"

# Quit, the last item, ends the program.
open_menu
choose Up Return 57665
e2e_wait "the demo to end" e2e_gone "$demo_pid"
status=0
wait "$demo_pid" || status=$?
((status == 0)) || e2e_fail "the demo ended with status $status"
if grep -q . "$E2E_TMP/demo.err"; then
  e2e_log "demo's messages: $(head -c 2000 "$E2E_TMP/demo.err")"
fi
echo "PASS: tray icon and menu at scale $scale"
