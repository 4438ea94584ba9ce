#!/usr/bin/env bash
# The real program makes the user's packages folder on its first start and watches it: a
# package copied in is listed without Rescan (the scan writes its File<n>), one removed goes.
# usage: app_user_packages.sh TAVOLIX SAMPLE_PACKAGE OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/app_lib.sh"
app_begin "$@"
user="$XDG_DATA_HOME/tavolix/packages"
[[ ! -e "$user" ]] || e2e_fail "$user is there before the first start"
app_start
[[ -d "$user" ]] || e2e_fail "the first start did not make $user"
[[ "$(app_setting File1)" == "$E2E_TMP/program/sample.tvx" ]] ||
  e2e_fail "File1 is \"$(app_setting File1)\""

setting_is() {
  [[ "$(app_setting "$1")" == "$2" ]]
}
# Sorted first, so it becomes package 1; the sample moves to 2.
cp "$sample" "$user/0mine.tvx"
e2e_wait "the copied package in the list" setting_is File1 "$user/0mine.tvx"
setting_is File2 "$E2E_TMP/program/sample.tvx" || e2e_fail "File2 is \"$(app_setting File2)\""
e2e_screenshot "$shots/app-user-packages.png"

rm "$user/0mine.tvx"
e2e_wait "the removed package to leave the list" setting_is File1 "$E2E_TMP/program/sample.tvx"

app_menu Up Return  # Quit
app_wait_end "on Quit"
echo "PASS: the user's folder made, a package copied in listed and removed again without Rescan"
