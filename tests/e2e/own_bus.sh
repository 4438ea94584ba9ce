# Sourced first by a test that runs on a session bus of its own: the script starts again under
# dbus-run-session, whose bus ends with it, and E2E_BUS is that bus's address (lib.sh's private
# session unsets DBUS_SESSION_BUS_ADDRESS; a test sets it again where it wants the bus).
# shellcheck shell=bash disable=SC2034  # E2E_BUS is read by the scripts that source this
if [[ -z "${TAVOLIX_E2E_OWN_BUS:-}" ]]; then
  if ! command -v dbus-run-session >/dev/null 2>&1; then
    [[ "${CI:-}" == true ]] && { echo "FAIL: missing tools: dbus-run-session" >&2; exit 1; }
    echo "SKIP: missing tools: dbus-run-session" >&2
    exit 77
  fi
  exec dbus-run-session -- env TAVOLIX_E2E_OWN_BUS=1 bash "$0" "$@"
fi
E2E_BUS=$DBUS_SESSION_BUS_ADDRESS
