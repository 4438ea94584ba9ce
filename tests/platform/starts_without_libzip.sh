#!/usr/bin/env bash
# The program's start-up libraries, as the dynamic loader resolves them: libzip and what it
# pulls in (libcrypto, bz2) are loaded by the first package read, not at start.
# usage: starts_without_libzip.sh PROGRAM
set -euo pipefail
program=$1
libraries=$(ldd "$program")
grep -q 'libQt6Widgets' <<<"$libraries" || { echo "ldd gave no list for $program" >&2; exit 1; }
if found=$(grep -E 'lib(zip|crypto|bz2)\.so' <<<"$libraries"); then
  echo "loaded at start:" >&2
  echo "$found" >&2
  exit 1
fi
