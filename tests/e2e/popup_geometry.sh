#!/usr/bin/env bash
# The popup on a real desktop: it grows out of the taskbar edge, ends at its full rectangle on
# the work-area edge, takes neither the focus nor a taskbar button, and a click ends it.
# usage: popup_geometry.sh DEMO OUTDIR bottom|top
set -euo pipefail
demo=$1
out=$2
where=$3

source "$(dirname "$0")/lib.sh"
e2e_require_tools xmessage
e2e_start_desktop "$where"
mkdir -p "$out"
read -r wl wt wr wb <<<"$(e2e_work_area)"
e2e_log "work area $wl $wt $wr $wb"

# A focused client window where the popup will appear: the focus must stay on it, and the
# popup must cover it.
if [[ "$where" == top ]]; then
  e2e_spawn focus xmessage -title "e2e focus" -geometry 600x200+700+$((wt + 40)) "focus stays here"
else
  e2e_spawn focus xmessage -title "e2e focus" -geometry 600x200+700+$((wb - 240)) "focus stays here"
fi
focus_id=""
focus_found() {
  focus_id=$(e2e_window_by_name "e2e focus")
  [[ -n "$focus_id" ]]
}
e2e_wait "the focus window" focus_found
e2e_xdo windowactivate --sync "$focus_id" >/dev/null 2>&1 || e2e_xdo windowfocus --sync "$focus_id"
has_focus() {
  [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]
}
e2e_wait "the focus window to take the focus" has_focus "$focus_id"

cat >"$E2E_TMP/entry.json" <<'EOF'
{"caption": "Tavolix & the desktop test",
 "lines": ["A first line long enough to be broken at the right edge of the popup window",
           "A second line", "A third line"]}
EOF
e2e_demo_popup "$demo" "$E2E_TMP/entry.json"
e2e_slide_samples

# The full rectangle: 350 wide, 10 pixels in from the work area's right edge, on the edge next
# to the taskbar; three lines make it taller than the 45 pixels of an empty entry.
height=$((sb - st))
((sr == wr - 10 && sl == sr - 350)) || e2e_fail "shown at x $sl..$sr, expected $((wr - 360))..$((wr - 10))"
((height > 45 + 3)) || e2e_fail "full height $height is too small for three lines"
if [[ "$where" == top ]]; then
  ((st == wt)) || e2e_fail "top $st is not the work area's top $wt"
else
  ((sb == wb)) || e2e_fail "bottom $sb is not the work area's bottom $wb"
fi
final=""
final_geometry() {
  final=$(e2e_geometry "$popup_id")
  [[ "$final" == "$sl $st $sr $sb" ]]
}
e2e_wait_quiet "$E2E_DEADLINE" final_geometry ||
  e2e_fail "the window is at ${final:-nowhere}, not at $sl $st $sr $sb"

# Every sample lies on the same edge and column, and the popup only grows.
((${#samples[@]} > 0)) || e2e_fail "no geometry sampled during the slide"
previous=0
grew=false
for s in "${samples[@]}"; do
  read -r l t r b <<<"$s"
  ((l == sl && r == sr)) || e2e_fail "sample $s left the column $sl..$sr"
  if [[ "$where" == top ]]; then
    ((t == st)) || e2e_fail "sample $s is not anchored at the top edge $st"
  else
    ((b == sb)) || e2e_fail "sample $s is not anchored at the bottom edge $sb"
  fi
  h=$((b - t))
  ((h >= previous && h <= height)) || e2e_fail "sample $s: height $h after $previous (full $height)"
  ((h < height)) && grew=true
  previous=$h
done
[[ "$grew" == true ]] || e2e_fail "never saw the popup smaller than its full size"

# No focus, no taskbar button: an override-redirect window the window manager never manages.
has_focus "$focus_id" || e2e_fail "the focus moved to $(xdotool getwindowfocus)"
xwininfo -id "$popup_id" | grep -q 'Override Redirect State: yes' ||
  e2e_fail "the popup is managed by the window manager"
popup_hex=$(printf '0x%x' "$popup_id")
if xprop -root _NET_CLIENT_LIST | grep -qiw "$popup_hex"; then
  e2e_fail "the popup is in the taskbar's client list"
fi

# On top of the focused window: its one-pixel border in the tool-tip text colour (black in the
# default palette), the tool-tip background inside.
shot="$out/popup-$where.png"
e2e_screenshot "$shot"
pixel() {
  convert "$shot" -format "%[hex:p{$1,$2}]" info:- 2>/dev/null | cut -c1-6
}
mid=$((st + height - 4))  # below the last line of text
[[ "$(pixel "$sl" "$mid")" == 000000 ]] || e2e_fail "no black border at x $sl"
[[ "$(pixel $((sr - 1)) "$mid")" == 000000 ]] || e2e_fail "no black border at x $((sr - 1))"
inside=$(pixel $((sl + 200)) "$mid")
[[ "$inside" != 000000 && "$inside" == "$(pixel $((sl + 2)) "$mid")" ]] ||
  e2e_fail "the inside is not one background colour ($inside)"

# A click inside hides the popup and ends the demo.
e2e_xdo mousemove --sync $(((sl + sr) / 2)) $(((st + sb) / 2))
e2e_xdo mousemove --sync $(((sl + sr) / 2 + 5)) $(((st + sb) / 2))
xdotool click 1
e2e_wait "the click to reach the demo" e2e_line_in "$demo_out" '^clicked$'
e2e_wait "the popup to hide" e2e_unmapped "$popup_id"
e2e_wait "the demo to end" e2e_gone "$demo_pid"
wait "$demo_pid" || e2e_fail "the demo failed: $(cat "$E2E_TMP/demo.err")"
has_focus "$focus_id" || e2e_fail "the click moved the focus to $(xdotool getwindowfocus)"

# An entry of 60,000 lines: the popup slides out as any other, inside the work area with a gap
# at its far end, so its caption is seen.
python3 -c 'import json; print(json.dumps({"caption": "Tall", "lines": ["x"] * 60000}))' \
  >"$E2E_TMP/tall.json"
: >"$demo_out"
e2e_spawn demo "$demo" --seconds 60 "$E2E_TMP/tall.json"
demo_pid=$E2E_LAST_PID
e2e_wait "the tall entry's popup to slide out" e2e_line_in "$demo_out" '^shown '
read -r _ sl st sr sb <<<"$(grep '^shown ' "$demo_out")"
e2e_log "the tall entry shown at $sl $st $sr $sb"
((st >= wt && sb <= wb && sb - st <= wb - wt - 20)) ||
  e2e_fail "the tall popup $st..$sb is not inside $wt..$wb with its gaps"
kill "$demo_pid"
echo "PASS: popup on the $where edge"
