#!/usr/bin/env bash
# Commands per second of tarvgen in scripted mode, against the floor of a
# loop that only opens, appends one line and closes the same file.
# Usage: bench/command_rate.sh [build-dir] [commands]
set -euo pipefail
build=${1:-build}
count=${2:-20000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{ echo OUT.BAS; for ((i = 0; i < count; i++)); do echo cls; done; echo system; } > "$work/script"


start=$(date +%s.%N)
(cd "$work" && "$OLDPWD/$build/bin/tarvgen" < script > /dev/null)
generator=$(echo "$(date +%s.%N) - $start" | bc)
lines=$(($(wc -l < "$work/OUT.BAS") - 2))

rm -f "$work/FLOOR.BAS"
start=$(date +%s.%N)
"$build/bin/append_loop" "$work/FLOOR.BAS" "$count"
floor=$(echo "$(date +%s.%N) - $start" | bc)

printf 'commands:           %d (lines written: %d)\n' "$count" "$lines"
printf 'tarvgen:            %.3f s, %.0f commands/s\n' "$generator" "$(echo "$count / $generator" | bc -l)"
printf 'open-append-close:  %.3f s, %.0f commands/s\n' "$floor" "$(echo "$count / $floor" | bc -l)"
printf 'ratio:              %.2f\n' "$(echo "$generator / $floor" | bc -l)"

# System calls per command: the calls of a run with twice the commands less
# those of a run with the commands once, so that the start costs nothing.
if command -v strace >/dev/null; then
  calls_for() {
    rm -f "$work/OUT.BAS" "$work/OUT.BAK"
    { echo OUT.BAS; for ((i = 0; i < $1; i++)); do echo cls; done; echo system; } > "$work/script"
    (cd "$work" && strace -f -c -o calls.txt "$OLDPWD/$build/bin/tarvgen" < script > /dev/null)
    awk '/ total$/ {print $4}' "$work/calls.txt"
  }
  once=$(calls_for 2000)
  twice=$(calls_for 4000)
  printf 'system calls:       %.2f per command (open-append-close: 3)\n' "$(echo "($twice - $once) / 2000" | bc -l)"
fi
