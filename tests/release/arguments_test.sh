#!/usr/bin/env bash
# The programs take no arguments: with --help, --version or anything else
# on the command line they show, write and end exactly as without.
# Arguments: the tarvgen program, the tarvshelf program.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

tarvgen=$1
tarvshelf=$2
new_work_folder

# Runs a program in a fresh folder (holding the given tvk.txt text, if
# any) and keeps its status, its output and the files it left, with the
# generator's identification line, which follows the clock, put aside.
run_in_folder() {
  local folder=$1 input=$2 config=$3
  shift 3
  mkdir "$folder"
  [[ -n $config ]] && printf '%s\r\n' "$config" >"$folder/tvk.txt"
  local status=0
  (cd "$folder" && printf '%s' "$input" | "$@" >"$folder.out" 2>&1) || status=$?
  echo "$status" >"$folder.status"
  for file in "$folder"/*.BAS; do
    [[ -f $file ]] || continue
    [[ $(sed -n 2p "$file") =~ ^\'I\.D\.#\ [0-9.E+]+\ $'\r'$ ]] || fail "$file: no identification line"
    sed -i 2d "$file"
  done
}

same_run() {
  local plain=$1 other=$2 what=$3
  cmp -s "$plain.status" "$other.status" ||
    fail "$what: status $(cat "$other.status") instead of $(cat "$plain.status")"
  cmp -s "$plain.out" "$other.out" ||
    fail "$what: the output differs:"$'\n'"$(diff "$plain.out" "$other.out" || true)"
  diff -r "$plain" "$other" >/dev/null || fail "$what: the files differ:"$'\n'"$(diff -r "$plain" "$other" || true)"
}

generator_input=$'OUT.BAS\ncls\nprnt\nHello\ngoto\n10\nsystem\n'
librarian_input=$'1\nlib.tvk\nline one\nquit\n'
argument_sets=("--help" "--version" "-h" "OTHER.BAS --help")

run_in_folder "$work/generator" "$generator_input" "" "$tarvgen"
run_in_folder "$work/librarian" "$librarian_input" 'C:\*.TVK' "$tarvshelf"
run_in_folder "$work/missing" "" "" "$tarvshelf"
[[ $(cat "$work/generator.status") == 0 && -f $work/generator/OUT.BAS ]] ||
  fail "tarvgen without arguments did not make OUT.BAS:"$'\n'"$(cat "$work/generator.out")"
[[ $(cat "$work/librarian.status") == 0 && -f $work/librarian/LIB.TVK ]] ||
  fail "tarvshelf without arguments did not make LIB.TVK:"$'\n'"$(cat "$work/librarian.out")"
[[ $(cat "$work/missing.status") == 255 ]] ||
  fail "tarvshelf without tvk.txt ended with $(cat "$work/missing.status"), not 255"

n=0
for arguments in "${argument_sets[@]}"; do
  n=$((n + 1))
  read -r -a words <<<"$arguments"
  run_in_folder "$work/generator$n" "$generator_input" "" "$tarvgen" "${words[@]}"
  same_run "$work/generator" "$work/generator$n" "tarvgen $arguments"
  run_in_folder "$work/librarian$n" "$librarian_input" 'C:\*.TVK' "$tarvshelf" "${words[@]}"
  same_run "$work/librarian" "$work/librarian$n" "tarvshelf $arguments"
  run_in_folder "$work/missing$n" "" "" "$tarvshelf" "${words[@]}"
  same_run "$work/missing" "$work/missing$n" "tarvshelf $arguments without tvk.txt"
done
echo "arguments change nothing"
