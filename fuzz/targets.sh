# The fuzz targets' seed corpora, dictionaries and limits, for scripts/fuzz and bench/fuzz
# (sourced, paths relative to the project).

fuzz_corpus() {
  case "$1" in
    fuzz_archive) echo fuzz/corpus ;;
    fuzz_package) echo fuzz/corpus-package ;;
  esac
}

fuzz_dict() {
  case "$1" in
    fuzz_archive) echo fuzz/archive.dict ;;
    fuzz_package) echo fuzz/package.dict ;;
  esac
}

# A unit slower than 10 s or a process past 2 GB is a finding, and so is one allocation past
# 64 MB: a kept record holds at most 1 MiB of text and the inputs are a few KB, so only an
# allocation of what a count or length claims could need it.
fuzz_limits=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=64)
