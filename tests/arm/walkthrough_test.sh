#!/usr/bin/env bash
# The walkthrough (examples/walkthrough.txt) makes the same HELLO.BAS with
# the program under test as with the host's own, but for the number in the
# header's second line, which comes from the clock.
# Arguments: the source folder, the host's tarvgen, the tarvgen to compare
# (a program or a start script).
set -euo pipefail
source "$(dirname "$0")/../release/lib.sh"

source_dir=$1
reference=$2
tested=$3
new_work_folder

run_walkthrough() {
  local folder=$work/$1 program=$2 status=0
  mkdir "$folder"
  cp "$source_dir/examples/HELLO.TVK" "$folder/"
  (cd "$folder" && "$program" <"$source_dir/examples/walkthrough.txt" >log 2>&1) || status=$?
  [[ $status == 0 ]] || fail "$program ended with status $status:"$'\n'"$(cat "$folder/log")"
  [[ -f $folder/HELLO.BAS ]] || fail "$program made no HELLO.BAS"
  [[ $(sed -n 2p "$folder/HELLO.BAS") =~ ^\'I\.D\.#\ [0-9.E+-]+\ $'\r'$ ]] ||
    fail "$program: the second header line is $(sed -n 2p "$folder/HELLO.BAS" | od -c | head -n 2)"
  sed 2d "$folder/HELLO.BAS" >"$folder/without-number"
}

run_walkthrough host "$reference"
run_walkthrough tested "$tested"
cmp "$work/host/without-number" "$work/tested/without-number" ||
  fail "HELLO.BAS differs from the host's:"$'\n'"$(diff "$work/host/without-number" "$work/tested/without-number" | cat -A | head -n 20)"
# The transcripts too: the screen's text is the same.
cmp "$work/host/log" "$work/tested/log" ||
  fail "the transcript differs from the host's:"$'\n'"$(diff "$work/host/log" "$work/tested/log" | head -n 20)"
echo "the walkthrough writes the host's HELLO.BAS ($(wc -l <"$work/tested/HELLO.BAS") lines)"
