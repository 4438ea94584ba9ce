#!/usr/bin/env bash
# cmake --install puts the program, its link, the sample, the desktop entry, the metainfo, the
# icons (PNG sizes and SVG) and the manual pages where a desktop finds them, and the uninstall
# target takes all of it away again with the folders it made, leaving what was there before
# and what a user added. Once with --prefix into an empty prefix, once with DESTDIR into one
# that already has a bin folder.
# Usage: install_layout.sh BUILD_DIR
set -uo pipefail
build=$1
tmp=$(mktemp -d)
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# The build's own record of a real installation is put back afterwards, so that its uninstall
# still removes what it installed.
saved=()
for record in install_manifest.txt install_folders.txt; do
  if [[ -e "$build/$record" ]]; then
    cp -p "$build/$record" "$tmp/saved-$record"
    saved+=("$record")
  fi
done
restore() {
  rm -f "$build/install_manifest.txt" "$build/install_folders.txt"
  for record in "${saved[@]}"; do cp -p "$tmp/saved-$record" "$build/$record"; done
  rm -rf "$tmp"
}
trap restore EXIT

# png_size FILE: "WIDTHxHEIGHT" from the PNG header.
png_size() {
  local w h
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$1")
  echo "${w}x${h}"
}

check_layout() {
  local root=$1 size
  [[ -L "$root/bin/tavolix" ]] || fail "bin/tavolix is not a link"
  [[ "$(readlink -f "$root/bin/tavolix")" == "$(readlink -f "$root/lib/tavolix/tavolix")" ]] ||
    fail "bin/tavolix does not lead to lib/tavolix/tavolix"
  [[ -x "$root/lib/tavolix/tavolix" ]] || fail "lib/tavolix/tavolix is not a program"
  "$root/bin/tavolix-pack" list "$root/lib/tavolix/sample.tvx" >/dev/null ||
    fail "the installed tavolix-pack cannot read the installed sample"
  [[ -f "$root/share/applications/tavolix.desktop" ]] || fail "no desktop entry"
  [[ -f "$root/share/metainfo/org.example.tavolix.Tavolix.metainfo.xml" ]] || fail "no metainfo"
  for size in 16 22 24 32 48 64 128 256; do
    [[ "$(png_size "$root/share/icons/hicolor/${size}x${size}/apps/tavolix.png")" == "${size}x${size}" ]] ||
      fail "no ${size}x${size} icon of that size"
  done
  rsvg-convert -w 64 -o "$tmp/icon.png" "$root/share/icons/hicolor/scalable/apps/tavolix.svg" ||
    fail "the scalable icon does not render"
  for page in tavolix tavolix-pack; do
    [[ "$(MANPATH="$root/share/man" man -w "$page" 2>/dev/null)" == "$root/share/man/man1/$page.1" ]] ||
      fail "man does not find $page(1) under share/man"
  done
}

# run MODE: installs, checks, adds a user's package, uninstalls, checks what is left.
run() {
  local mode=$1 root prefix left expected
  rm -rf "$tmp/root"
  mkdir -p "$tmp/root"
  if [[ $mode == prefix ]]; then
    prefix="$tmp/root/opt/tavolix" root=$prefix
    cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || fail "$mode: install: $(cat "$tmp/install.log")"
    expected=""
  else
    prefix=/usr/local root="$tmp/root/usr/local"
    mkdir -p "$root/bin" && touch "$root/bin/other-program"
    DESTDIR="$tmp/root" cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
      fail "$mode: install: $(cat "$tmp/install.log")"
    expected="bin/other-program"
  fi
  check_layout "$root"
  grep -qx "$prefix/bin/tavolix" "$build/install_manifest.txt" || fail "$mode: the link is not in the manifest"
  local destdir=""
  [[ $mode == prefix ]] || destdir="$tmp/root"
  DESTDIR=$destdir cmake --build "$build" --target uninstall >"$tmp/uninstall.log" 2>&1 ||
    fail "$mode: uninstall: $(cat "$tmp/uninstall.log")"
  left=$(cd "$root" && find . -mindepth 1 ! -type d -printf '%P\n' | sort)
  [[ "$left" == "$expected" ]] || fail "$mode: left after uninstall: ${left:-nothing}, not ${expected:-nothing}"
  # Only folders holding what was left may remain.
  local folders
  folders=$(cd "$root" && find . -mindepth 1 -type d -empty -printf '%P\n')
  [[ -z "$folders" ]] || fail "$mode: empty folders left after uninstall: $folders"
}

run prefix
run destdir

# A package a user put into the program folder keeps it, and itself.
prefix="$tmp/root/keep"
cmake --install "$build" --prefix "$prefix" >/dev/null 2>&1
cp "$prefix/lib/tavolix/sample.tvx" "$prefix/lib/tavolix/mine.tvx"
cmake --build "$build" --target uninstall >/dev/null 2>&1
[[ "$(cd "$prefix" && find . ! -type d -printf '%P\n')" == "lib/tavolix/mine.tvx" ]] ||
  fail "a user's package in the program folder did not stay alone: $(cd "$prefix" && find .)"

exit $failed
