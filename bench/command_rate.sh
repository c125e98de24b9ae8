#!/usr/bin/env bash
# Commands per second of tarvgen in scripted mode, side by side in one run
# with the floor: a C loop that opens the file, takes its lock, appends one
# line and closes it, as any program must to append a whole line beside
# other writers. Then system calls per command of each (strace -c).
# Usage: bench/command_rate.sh [build-dir] [commands]
set -euo pipefail
build=${1:-build}
count=${2:-200000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tarvgen=$(readlink -f "$build/bin/tarvgen")
floor_loop=$(readlink -f "$build/bin/append_loop")

script_of() { { echo OUT.BAS; for ((i = 0; i < $1; i++)); do echo cls; done; echo system; } > "$work/script"; }
script_of "$count"

# Seconds of CPU (user + system) a command takes.
cpu_of() {
  local TIMEFORMAT='%U %S'
  { time "$@" > /dev/null; } 2> "$work/time"
  awk '{print $1 + $2}' "$work/time"
}

rm -f "$work/OUT.BAS" "$work/FLOOR.BAS"
generator=$(cd "$work" && cpu_of "$tarvgen" < script)
floor=$(cpu_of "$floor_loop" "$work/FLOOR.BAS" "$count")
lines=$(($(wc -l < "$work/OUT.BAS") - 2))

printf 'commands:                  %d (lines written: %d)\n' "$count" "$lines"
printf 'tarvgen:                   %.3f s CPU, %.0f commands/s\n' "$generator" "$(echo "$count / $generator" | bc -l)"
printf 'open-flock-write-close:    %.3f s CPU, %.0f commands/s\n' "$floor" "$(echo "$count / $floor" | bc -l)"
printf 'ratio:                     %.2f\n' "$(echo "$generator / $floor" | bc -l)"

# System calls per command: the calls of a run with twice the commands less
# those of a run with the commands once, so that the start costs nothing.
if command -v strace >/dev/null; then
  calls_of() {
    rm -f "$work/OUT.BAS" "$work/OUT.BAK" "$work/FLOOR.BAS"
    (cd "$work" && strace -f -c -o calls.txt "$@" > /dev/null)
    awk '/ total$/ {print $4}' "$work/calls.txt"
  }
  script_of 2000
  once=$(calls_of "$tarvgen" < "$work/script")
  floor_once=$(calls_of "$floor_loop" "$work/FLOOR.BAS" 2000)
  script_of 4000
  twice=$(calls_of "$tarvgen" < "$work/script")
  floor_twice=$(calls_of "$floor_loop" "$work/FLOOR.BAS" 4000)
  printf 'system calls per command:  %.2f (open-flock-write-close: %.2f)\n' \
    "$(echo "($twice - $once) / 2000" | bc -l)" "$(echo "($floor_twice - $floor_once) / 2000" | bc -l)"
fi
