# Shared by the bench scripts. Source after setting `root` to the project's folder.
# shellcheck shell=bash

# bench_build NAME DIR FILE...: the build folder DIR made absolute (relative ones are taken
# from the project's folder) in BENCH_BUILD; fails, naming the script NAME, when a FILE of
# DIR/bin is missing.
bench_build() {
  local name=$1 dir=$2 file
  shift 2
  [[ "$dir" == /* ]] || dir="$root/$dir"
  for file in "$@"; do
    [[ -e "$dir/bin/$file" ]] || { echo "$name: $dir/bin/$file missing; build it first" >&2; exit 1; }
  done
  BENCH_BUILD=$dir
}
