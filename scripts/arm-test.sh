#!/bin/sh
# The ARM builds' tests under qemu-user, each architecture in turn: the unit
# tests (cross-built, run by ctest under the build's emulator), then the
# scripted and pseudo-terminal tests of the host's build against the ARM
# programs, the walkthrough against the host's file, and the Debian package.
# Usage: arm-test.sh HOST_BUILD_DIR ARM_BUILD_DIR...
# Every step has a time limit, so that an emulator that hangs fails the
# suite instead of stopping it. Each step's time is printed.
set -e
host=$(cd "$1" && pwd)
shift
source_dir=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(tarvik VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
jobs=${JOBS:-2}
# The pseudo-terminal tests mostly wait for the program: more shards than
# cores keep the cores busy.
shards=$((jobs * 2))

step_start() {
  step_name=$1
  step_began=$(date +%s)
  echo "== $step_name"
}
step_end() {
  echo "== $step_name: $(($(date +%s) - step_began)) s"
}

# A GoogleTest program in $shards shards at once; the output of a shard that
# fails is shown.
sharded() {
  limit=$1
  shift
  logs=$(mktemp -d)
  index=0
  pids=""
  while [ "$index" -lt "$shards" ]; do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$index \
      timeout -s KILL "$limit" "$@" --gtest_brief=1 >"$logs/$index.log" 2>&1 &
    pids="$pids $!"
    index=$((index + 1))
  done
  failed=0
  index=0
  for pid in $pids; do
    if ! wait "$pid"; then
      cat "$logs/$index.log"
      failed=1
    fi
    index=$((index + 1))
  done
  grep -h '^\[  PASSED  \]' "$logs"/*.log | awk '{ n += $4 } END { print n " passed in all shards" }'
  rm -rf "$logs"
  return $failed
}

for build in "$@"; do
  build=$(cd "$build" && pwd)
  architecture=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
  emulator=$(sed -n 's/^exec \(.*\) "[^"]*" "\$@"$/\1/p' "$build/emulated/tarvgen")
  [ -n "$architecture" ] && [ -n "$emulator" ] || { echo "$build is no ARM build"; exit 1; }
  export TARVIK_EMULATED_BUILD="$build"

  step_start "$architecture: unit tests under $emulator"
  ctest --test-dir "$build" --output-on-failure --timeout 600
  step_end

  step_start "$architecture: scripted tests"
  sharded 600 "$host/tests/arm/scripted_tests_emulated"
  step_end

  step_start "$architecture: the programs in a pseudo-terminal"
  sharded 600 "$host/tests/arm/end_to_end_tests_emulated"
  step_end

  step_start "$architecture: the walkthrough writes the host's HELLO.BAS"
  timeout 300 bash "$source_dir/tests/arm/walkthrough_test.sh" "$source_dir" \
    "$host/bin/tarvgen" "$build/emulated/tarvgen" </dev/null
  step_end

  step_start "$architecture: the Debian package"
  # shellcheck disable=SC2086 # the emulator's words
  timeout 300 bash "$source_dir/tests/release/package_test.sh" "$build" "$version" \
    "$architecture" $emulator </dev/null
  step_end
done
