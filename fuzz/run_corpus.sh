#!/bin/sh
# Builds the fuzz targets with clang and runs each for a few seconds from its
# seed corpus (every seed, regression inputs included, runs first). Any
# finding -- a crash, a sanitizer report, a broken property, a leak, a
# timeout -- fails the run; the input is kept under <build>/fuzz-findings/.
# New inputs the fuzzer finds go to <build>/fuzz-corpus/, never into the
# source tree.
#
# Usage: fuzz/run_corpus.sh [build folder] [seconds per target]
# TARVIK_WERROR=ON in the environment (make test) makes a compiler warning
# fail the build.
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build-fuzz}
seconds=${2:-5}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_FUZZ=ON -DTARVIK_TESTS=OFF \
  -DTARVIK_BENCHMARKS=OFF ${TARVIK_WERROR:+-DTARVIK_WERROR="$TARVIK_WERROR"} >/dev/null
cmake --build "$build_dir" --target fuzz_targets -j "$jobs"

findings="$build_dir/fuzz-findings"
mkdir -p "$findings"
failed=""
for seeds in "$source_dir"/fuzz/corpus/*/; do
  target=$(basename "$seeds")
  program="$build_dir/fuzz/${target}_fuzz"
  if [ ! -x "$program" ]; then
    echo "fuzz: $target was not built" >&2
    failed="$failed $target"
    continue
  fi
  work="$build_dir/fuzz-corpus/$target"
  log="$findings/$target.log"
  mkdir -p "$work"
  if "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$findings/$target-" \
       "$work" "$seeds" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz: $target passed, ${runs:-?} inputs"
  else
    echo "fuzz: $target FAILED (log: $log)" >&2
    tail -n 30 "$log" >&2
    failed="$failed $target"
  fi
done

if [ -n "$failed" ]; then
  echo "fuzz: findings in:$failed" >&2
  exit 1
fi
