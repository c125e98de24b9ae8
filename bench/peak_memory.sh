#!/usr/bin/env bash
# Peak memory of both programs in short and long scripted runs: it must stay
# flat, whatever the number of commands or recordings.
# Usage: bench/peak_memory.sh [build-dir]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

generator_script() {  # $1 commands of several kinds
  echo OUT.BAS
  for ((i = 0; i < $1; i++)); do printf 'prnt\nHello world\ngoto\n%d\n/-\nnote\n-/\n' "$i"; done
  echo system
}
librarian_script() {  # $1 recordings of ten lines each
  for ((i = 0; i < $1; i++)); do
    echo 1; echo lib.tvk
    for ((j = 1; j <= 10; j++)); do echo "print $j"; done
  done
  echo 2
}

printf 'C:\\*.TVK\r\n' > tvk.txt
printf '%-40s %10s\n' "run" "peak KiB"
for n in 100 10000 100000; do
  generator_script "$n" > script
  printf '%-40s %10s\n' "tarvgen, $((n * 3)) commands" "$("$build/bin/peak_rss" "$build/bin/tarvgen" script)"
done
for n in 10 1000 10000; do
  rm -f LIB.TVK
  librarian_script "$n" > script
  printf '%-40s %10s\n' "tarvshelf, $n recordings" "$("$build/bin/peak_rss" "$build/bin/tarvshelf" script)"
done
