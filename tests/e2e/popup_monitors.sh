#!/usr/bin/env bash
# The popup with two monitors side by side (1280x800 and 1920x1080, one X screen split with
# RandR monitors) and icewm's taskbar on one of them: it slides out on the taskbar's monitor,
# next to the taskbar's edge, never over it.
# usage: popup_monitors.sh DEMO OUTDIR left|right
set -euo pipefail
demo=$1
out=$2
where=$3

source "$(dirname "$0")/lib.sh"
e2e_require_tools python3
mkdir -p "$out"

# The two monitors: name width height x y.
monitors=("left 1280 800 0 0" "right 1920 1080 1280 0")
[[ "$where" == left ]] && head=0 || head=1
read -r _ mw mh mx my <<<"${monitors[head]}"

# -noreset: the monitors live as long as the server, not only while a client is connected.
xvfb=""
for ((n = 50; n < 100; n++)); do
  [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
  e2e_spawn "xvfb-$n" Xvfb ":$n" -nolisten tcp -noreset -screen 0 3200x1080x24
  xvfb=$E2E_LAST_PID
  export DISPLAY=":$n"
  e2e_wait_quiet "$E2E_DEADLINE" e2e_server_settled "$xvfb" || e2e_fail "Xvfb :$n hangs"
  e2e_display_up && break
  xvfb=""
done
[[ -n "$xvfb" ]] || e2e_fail "no free X display from :50 to :99"
e2e_log "Xvfb on $DISPLAY"

# RandR 1.5 monitors through libXrandr (icewm's own dependency), the first taking the screen's
# output so that no monitor of the whole screen is left beside them.
python3 - "${monitors[@]}" <<'EOF'
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
xrandr = ctypes.CDLL("libXrandr.so.2")

class Monitor(ctypes.Structure):
    _fields_ = [("name", ctypes.c_ulong), ("primary", ctypes.c_int), ("automatic", ctypes.c_int),
                ("noutput", ctypes.c_int), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int), ("mwidth", ctypes.c_int),
                ("mheight", ctypes.c_int), ("outputs", ctypes.POINTER(ctypes.c_ulong))]

class Resources(ctypes.Structure):
    _fields_ = [("timestamp", ctypes.c_ulong), ("configTimestamp", ctypes.c_ulong),
                ("ncrtc", ctypes.c_int), ("crtcs", ctypes.c_void_p), ("noutput", ctypes.c_int),
                ("outputs", ctypes.POINTER(ctypes.c_ulong)), ("nmode", ctypes.c_int),
                ("modes", ctypes.c_void_p)]

x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xrandr.XRRGetScreenResources.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xrandr.XRRGetScreenResources.restype = ctypes.POINTER(Resources)
xrandr.XRRAllocateMonitor.argtypes = [ctypes.c_void_p, ctypes.c_int]
xrandr.XRRAllocateMonitor.restype = ctypes.POINTER(Monitor)
xrandr.XRRSetMonitor.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Monitor)]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
root = x11.XDefaultRootWindow(display)
resources = xrandr.XRRGetScreenResources(display, root)
for i, spec in enumerate(sys.argv[1:]):
    name, width, height, x, y = spec.split()
    monitor = xrandr.XRRAllocateMonitor(display, 1 if i == 0 else 0)
    m = monitor.contents
    m.name = x11.XInternAtom(display, name.encode(), 0)
    m.primary = 1 if i == 0 else 0
    m.x, m.y, m.width, m.height = int(x), int(y), int(width), int(height)
    m.mwidth, m.mheight = int(width) // 4, int(height) // 4  # 0.25 mm pixels
    if i == 0:
        m.outputs[0] = resources.contents.outputs[0]
    xrandr.XRRSetMonitor(display, root, monitor)
x11.XSync(display, 0)
EOF
e2e_log "monitors: ${monitors[*]}; the taskbar on $where"

e2e_private_session
e2e_icewm_preferences "XineramaPrimaryScreen=$head"
e2e_spawn icewm env ICEWM_PRIVCFG="$E2E_TMP/icewm" icewm
e2e_wait "the tray of icewm" e2e_tray_up

# The taskbar's rectangle, "left top right bottom", from the window icewm names "TaskBar".
taskbar=""
taskbar_found() {
  local id
  id=$(xwininfo -root -tree 2>/dev/null | awk '/"TaskBar": \("icewm"/ {print $1; exit}')
  [[ -n "$id" ]] && taskbar=$(e2e_screen_geometry "$id") && [[ -n "$taskbar" ]]
}
e2e_wait "icewm's taskbar" taskbar_found
read -r tl tt tr tb <<<"$taskbar"
e2e_log "taskbar at $tl $tt $tr $tb"
((tl >= mx && tr <= mx + mw && tb == my + mh)) ||
  e2e_fail "the taskbar is not at the bottom of the $where monitor"

cat >"$E2E_TMP/entry.json" <<'EOF'
{"caption": "Two monitors",
 "lines": ["Moves the cursor to the end of the command line, a line long enough to wrap.",
           "A second line"]}
EOF
e2e_demo_popup "$demo" "$E2E_TMP/entry.json"

# Every rectangle of the slide on the taskbar's monitor and off the taskbar.
inside_not_over() {
  local l t r b
  read -r l t r b <<<"$1"
  ((l >= mx && r <= mx + mw && t >= my && b <= my + mh)) ||
    e2e_fail "$2 $1 is not on the $where monitor ($mx $my $((mx + mw)) $((my + mh)))"
  ((r <= tl || l >= tr || b <= tt || t >= tb)) || e2e_fail "$2 $1 covers the taskbar"
}
e2e_slide_samples
for g in "${samples[@]}"; do
  inside_not_over "$g" "the popup while sliding at"
done
final=""
final_geometry() {
  final=$(e2e_geometry "$popup_id")
  [[ "$final" == "$sl $st $sr $sb" ]]
}
e2e_wait_quiet "$E2E_DEADLINE" final_geometry ||
  e2e_fail "the window is at ${final:-nowhere}, not at $sl $st $sr $sb"
inside_not_over "$final" "the popup"

# Next to the taskbar's edge: its bottom on the taskbar's top, 10 pixels in from the monitor's
# right edge, and tall enough for the wrapped rows.
((sb == tt)) || e2e_fail "the popup's bottom $sb is not the taskbar's top $tt"
((sr == mx + mw - 10 && sl == sr - 350)) ||
  e2e_fail "the popup is at x $sl..$sr, expected $((mx + mw - 360))..$((mx + mw - 10))"
((sb - st > 45 + 3 * 10)) || e2e_fail "height $((sb - st)) does not hold three rows"

e2e_screenshot "$out/popup-monitors-$where.png"
e2e_xdo mousemove --sync $(((sl + sr) / 2)) $(((st + sb) / 2))
e2e_xdo mousemove --sync $(((sl + sr) / 2 + 5)) $(((st + sb) / 2))
xdotool click 1
e2e_wait "the click to reach the demo" e2e_line_in "$demo_out" '^clicked$'
e2e_wait "the demo to end" e2e_gone "$demo_pid"
wait "$demo_pid" || e2e_fail "the demo failed: $(cat "$E2E_TMP/demo.err")"
echo "PASS: popup on the $where monitor, next to its taskbar"
