#!/usr/bin/env bash
# Commands per second of tarvgen in scripted mode, side by side in one run
# with the floor: a C loop that opens the file, takes its lock, appends one
# line and closes it, as any program must to append a whole line beside
# other writers. 9 rounds, the order alternated, the median of each taken.
# Then system calls per command of each (strace -c).
# Usage: bench/command_rate.sh [build-dir] [commands] [another tarvgen]
# ROUNDS=n changes the rounds; PIN=cpu runs every program on that processor.
set -euo pipefail
build=${1:-build}
count=${2:-200000}
other=${3:+$(readlink -f "$3")}
rounds=${ROUNDS:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tarvgen=$(readlink -f "$build/bin/tarvgen")
floor_loop=$(readlink -f "$build/bin/append_loop")
pin=()
if [[ -n ${PIN:-} ]]; then pin=(taskset -c "$PIN"); fi

script_of() { { echo OUT.BAS; for ((i = 0; i < $1; i++)); do echo cls; done; echo system; } > "$work/script"; }
script_of "$count"

# Seconds of CPU (user + system) a run takes.
cpu_of() {
  local TIMEFORMAT='%3U %3S'
  { time "${pin[@]}" "$@" > /dev/null; } 2> "$work/time"
  awk '{print $1 + $2}' "$work/time"
}
generator_run() { rm -f "$work/OUT.BAS" "$work/OUT.BAK"; (cd "$work" && cpu_of "$1" < script); }
floor_run() { rm -f "$work/FLOOR.BAS"; cpu_of "$floor_loop" "$work/FLOOR.BAS" "$count"; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

: > "$work/ours"
: > "$work/floor"
: > "$work/ratios"
: > "$work/other"
printf 'round   tarvgen s   loop s   ratio%s\n' "${other:+   other s   ratio}"
for ((round = 1; round <= rounds; round++)); do
  if ((round % 2)); then
    g=$(generator_run "$tarvgen")
    f=$(floor_run)
    o=${other:+$(generator_run "$other")}
  else
    o=${other:+$(generator_run "$other")}
    f=$(floor_run)
    g=$(generator_run "$tarvgen")
  fi
  echo "$g" >> "$work/ours"
  echo "$f" >> "$work/floor"
  echo "$g / $f" | bc -l >> "$work/ratios"
  [[ -n $other ]] && echo "$o" >> "$work/other"
  printf '%5d %11.3f %8.3f %7.2f' "$round" "$g" "$f" "$(echo "$g / $f" | bc -l)"
  [[ -n $other ]] && printf ' %9.3f %7.2f' "$o" "$(echo "$o / $f" | bc -l)"
  printf '\n'
done
lines=$(($(wc -l < "$work/OUT.BAS") - 2))
g=$(median < "$work/ours")
f=$(median < "$work/floor")

printf 'commands:                  %d (lines written: %d)\n' "$count" "$lines"
printf 'tarvgen:                   %.3f s CPU, %.0f commands/s (median)\n' "$g" "$(echo "$count / $g" | bc -l)"
printf 'open-flock-write-close:    %.3f s CPU, %.0f commands/s (median)\n' "$f" "$(echo "$count / $f" | bc -l)"
printf 'ratio:                     %.2f (median of the rounds'"'"' ratios)\n' "$(median < "$work/ratios")"
if [[ -n $other ]]; then
  o=$(median < "$work/other")
  printf 'other tarvgen:             %.3f s CPU, ratio %.2f\n' "$o" "$(echo "$o / $f" | bc -l)"
fi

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
