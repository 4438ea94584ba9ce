#!/usr/bin/env bash
# The manual pages format without a warning and name every command and option the programs'
# --help texts name; the AppStream metainfo and the desktop entry validate.
# Usage: docs_lint.sh SOURCE_DIR TAVOLIX_PACK TAVOLIX
set -uo pipefail
src=$1 pack=$2 program=$3
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

for tool in groff man lexgrog appstreamcli desktop-file-validate; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" >&2; exit 77; }
done

for page in "$src"/docs/man/*.1; do
  name=$(basename "$page")
  warnings=$(groff -ww -z -man "$page" 2>&1)
  [[ -z "$warnings" ]] || fail "$name: groff: $warnings"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || fail "$name: man: $warnings"
  # whatis and apropos read the NAME section.
  lexgrog "$page" | grep -q ": \"${name%.1} - " || fail "$name: lexgrog cannot read its NAME section"
done

# render PAGE: the page as plain text on lines long enough that nothing is broken or hyphenated.
render() { groff -man -Tutf8 -rLL=300n -rHY=0 -P-cbou "$1" 2>/dev/null; }

# options_missing PAGE_TEXT HELP_TEXT: the options and option values of the help text that the
# page does not mention.
options_missing() {
  local word
  for word in $(grep -oE -- "(^|[][ (,'])--?[a-z][a-z-]*( [a-z0-9]+(\|[a-z0-9]+)+)?" <<<"$2" |
    sed -E "s/^[][ (,']//" | sort -u | tr ' ' '@'); do
    word=${word//@/ }
    grep -qF -- "$word" <<<"$1" || echo "'$word'"
  done
}

# The program: every option its --help names (it prints without a display).
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help) || fail "tavolix --help failed"
missing=$(options_missing "$(render "$src/docs/man/tavolix.1")" "$help")
[[ -z "$missing" ]] || fail "tavolix.1 does not mention" $missing "of its --help"

# The tool: every command of the usage text, every option and option value of every help text.
page=$(render "$src/docs/man/tavolix-pack.1")
help=$("$pack" --help)
commands=$(sed -n '/^Commands:/,/^$/p' <<<"$help" | awk '/^  [a-z]/ { print $1 }')
[[ -n "$commands" ]] || fail "tavolix-pack --help lists no commands"
for command in $commands; do
  help+=$'\n'$("$pack" "$command" --help)
  grep -qE "^ +$command( |$)" <<<"$page" || fail "tavolix-pack.1 has no entry for the command $command"
done
missing=$(options_missing "$page" "$help")
[[ -z "$missing" ]] || fail "tavolix-pack.1 does not mention" $missing "of its --help"

# The metainfo's screenshots are the pictures of docs/, at their sizes.
metainfo="$src/res/org.example.tavolix.Tavolix.metainfo.xml"
shots=$(grep -oE '<image type="source" width="[0-9]+" height="[0-9]+">[^<]+' "$metainfo")
[[ -n "$shots" ]] || fail "the metainfo has no screenshot"
while read -r width height url; do
  picture="$src/docs/${url##*/}"
  [[ -f "$picture" ]] || { fail "the screenshot ${url##*/} is not in docs/"; continue; }
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$picture")
  [[ "$w $h" == "$width $height" ]] ||
    fail "the metainfo says ${url##*/} is $width x $height, docs/ has $w x $h"
done < <(sed -E 's/.*width="([0-9]+)" height="([0-9]+)">(.*)/\1 \2 \3/' <<<"$shots")

out=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1) ||
  fail "appstreamcli: $out"
out=$(desktop-file-validate "$src/res/tavolix.desktop" 2>&1)
[[ $? -eq 0 && -z "$out" ]] || fail "desktop-file-validate: $out"

exit $failed
