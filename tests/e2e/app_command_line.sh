#!/usr/bin/env bash
# The command line without a display: --help and --version print and end with 0, a usage error
# ends with 2 naming what was wrong, and a write that fails ends with 1.
# usage: app_command_line.sh TAVOLIX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
source "$here/lib.sh"
e2e_private_session
unset DISPLAY QT_QPA_PLATFORM

# run ARGS...: the program's status, standard output and error in $status, $out and $err.
run() {
  status=0
  "$program" "$@" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || status=$?
  out=$(cat "$E2E_TMP/out")
  err=$(cat "$E2E_TMP/err")
}

run --help
((status == 0)) || e2e_fail "--help ended with $status: $err"
[[ "$out" == "Usage: tavolix "* && -z "$err" ]] || e2e_fail "--help printed: $out / $err"
grep -q -- '--pause MINUTES' <<<"$out" || e2e_fail "--help names no --pause: $out"

run --version
((status == 0)) && [[ "$out" == "tavolix 1.0" && -z "$err" ]] ||
  e2e_fail "--version: status $status, printed \"$out\" / \"$err\""

run --bogus
((status == 2)) && [[ -z "$out" && "$err" == *"unknown option '--bogus'"* ]] ||
  e2e_fail "--bogus: status $status, printed \"$out\" / \"$err\""
run --pause
((status == 2)) && [[ "$err" == *"--pause needs a number of minutes"* ]] ||
  e2e_fail "--pause without minutes: status $status, \"$err\""

status=0
"$program" --help >/dev/full 2>"$E2E_TMP/err" || status=$?
((status == 1)) || e2e_fail "--help to a full disk ended with $status"

echo "PASS: --help, --version and usage errors without a display"
