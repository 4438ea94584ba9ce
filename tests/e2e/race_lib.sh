# Many copies of the real program let go at one moment, for app_race.sh and bench/instance-race.
# Source lib.sh and app_lib.sh first; race_run needs e2e_start_desktop and app_install to have run.
# shellcheck shell=bash disable=SC2034  # RACE_* are read by the scripts that source this

# race_forget PID: waits for a process of ours that has ended and drops it from the cleanup
# list, so that a later process given the same pid is never stopped by mistake. Sets
# RACE_STATUS to its exit status.
race_forget() {
  local pid=$1 kept=() p
  RACE_STATUS=0
  wait "$pid" 2>/dev/null || RACE_STATUS=$?
  for p in "${E2E_PIDS[@]}"; do
    [[ "$p" == "$pid" ]] || kept+=("$p")
  done
  E2E_PIDS=("${kept[@]}")
}

# Every copy has the barrier open on its standard input and so waits in its read.
race_at_barrier() {
  local pid
  for pid in "${RACE_PIDS[@]}"; do
    [[ "$(readlink "/proc/$pid/fd/0" 2>/dev/null)" == "$RACE_FIFO" ]] || return 1
  done
}

# race_alive: the copies still running, in RACE_ALIVE.
race_alive() {
  local pid
  RACE_ALIVE=()
  for pid in "${RACE_PIDS[@]}"; do
    kill -0 "$pid" 2>/dev/null && RACE_ALIVE+=("$pid")
  done
  return 0
}

# At most one copy left, and that one has its window and its tray icon up.
race_settled() {
  race_alive
  ((${#RACE_ALIVE[@]} == 0)) && return 0
  ((${#RACE_ALIVE[@]} == 1)) && app_main_shown && app_icon_in_tray
}

# The tray icons and the main windows of the program on the desktop.
race_icon_count() {
  xwininfo -root -tree | grep -A3 'YXTrayEmbedder' | grep -o '0x[0-9a-f]* "[^"]*": ("tavolix" ' |
    sort -u | wc -l
}

race_window_count() {
  xdotool search --onlyvisible --name '^Tavolix$' 2>/dev/null | wc -l
}

# race_run N: starts N copies of $APP_BIN that wait at a barrier (a fifo each reads one line
# from before it becomes the program), lets them all go with one write, waits until at most
# one is left, and then until that one has its window and icon up (each wait at most the
# deadline, so that a broken lock shows in the counts rather than as a time-out). Sets RACE_ALIVE
# (the pids left running), RACE_EXITED and RACE_FAILED (how many ended, and how many of those
# with a status other than 0), RACE_MS (milliseconds from the release until the last of the
# others had ended), RACE_ICONS and RACE_WINDOWS. The copies that ended are forgotten.
race_run() {
  local n=$1 i pid t0 t1 fd
  # As /proc shows it, without symbolic links, so race_at_barrier can compare.
  RACE_FIFO="$(realpath "$E2E_TMP")/race.fifo"
  rm -f "$RACE_FIFO"
  mkfifo "$RACE_FIFO"
  # Held open both ways, so the copies' opens do not wait for a writer and the lines written
  # before a copy reads stay in the fifo for it.
  exec {fd}<>"$RACE_FIFO"
  RACE_PIDS=()
  for ((i = 0; i < n; i++)); do
    e2e_spawn "race-$i" bash -c "exec $fd>&-; read -r _ <\"\$1\" && exec \"\$2\"" race \
      "$RACE_FIFO" "$APP_BIN"
    RACE_PIDS+=("$E2E_LAST_PID")
  done
  e2e_wait "$n copies at the barrier" race_at_barrier
  t0=$(date +%s%N)
  printf '%*s' "$n" '' | tr ' ' '\n' >&"$fd"
  exec {fd}>&-
  e2e_wait_quiet "$E2E_DEADLINE" race_one_alive || true
  t1=$(date +%s%N)
  RACE_MS=$(((t1 - t0) / 1000000))
  e2e_wait_quiet "$E2E_DEADLINE" race_settled || true
  RACE_ICONS=$(race_icon_count)
  RACE_WINDOWS=$(race_window_count)
  race_alive
  RACE_EXITED=0
  RACE_FAILED=0
  for pid in "${RACE_PIDS[@]}"; do
    kill -0 "$pid" 2>/dev/null && continue
    race_forget "$pid"
    ((++RACE_EXITED))
    ((RACE_STATUS == 0)) || ((++RACE_FAILED))
  done
  rm -f "$RACE_FIFO"
}

race_one_alive() {
  race_alive
  ((${#RACE_ALIVE[@]} <= 1))
}

# race_quit: ends the one copy left through its tray menu's Quit, as a user does. Sets
# RACE_STATUS to its exit status.
race_quit() {
  APP_PID=${RACE_ALIVE[0]}
  app_menu Up Return  # Quit, the last item
  e2e_wait "Quit to end the program" e2e_gone "$APP_PID"
  race_forget "$APP_PID"
}
