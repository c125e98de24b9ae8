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
