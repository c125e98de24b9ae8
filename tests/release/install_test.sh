#!/usr/bin/env bash
# `cmake --install` puts the programs, the manual pages, the examples, the
# README with the pictures it links and the licence where a prefix expects
# them, unchanged.
# Arguments: the build folder, the source folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

build=$1
source_dir=$2
new_work_folder
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed:"$'\n'"$(cat "$work/install.log")"

for program in tarvgen tarvshelf; do
  [[ -x $prefix/bin/$program ]] || fail "bin/$program is not installed as a program"
done

for name in tarvgen tarvshelf; do
  # Gzipped where the build found gzip, plain otherwise: one of the two.
  pages=$prefix/share/man/man1
  if [[ -f $pages/$name.1.gz && ! -e $pages/$name.1 ]]; then
    gzip -dc "$pages/$name.1.gz" >"$work/$name.1" || fail "share/man/man1/$name.1.gz is no gzip file"
  elif [[ -f $pages/$name.1 && ! -e $pages/$name.1.gz ]]; then
    cp "$pages/$name.1" "$work/$name.1"
  else
    fail "share/man/man1 holds not one of $name.1 and $name.1.gz: $(ls "$pages" 2>&1 | tr '\n' ' ')"
  fi
  cmp -s "$work/$name.1" "$source_dir/docs/man/$name.1" ||
    fail "the installed $name.1 differs from docs/man/$name.1"
done

docs=$prefix/share/doc/tarvik
for file in examples/tvk.txt examples/HELLO.TVK examples/walkthrough.txt; do
  cmp -s "$docs/$file" "$source_dir/$file" || fail "share/doc/tarvik/$file is missing or differs from $file"
done
cmp -s "$docs/README.md" "$source_dir/README.md" || fail "share/doc/tarvik/README.md is missing or differs"

# Every link of the README to a file resolves beside the installed copy.
links=$(grep -oE '\]\([^)#]+\)' "$docs/README.md" | sed -E 's/^\]\(//; s/\)$//' | grep -vE '^[a-z]+:' || true)
[[ -n $links ]] || fail "no links read from the README"
while IFS= read -r link; do
  [[ -f $docs/$link ]] || fail "the installed README links $link, which is not installed beside it"
  cmp -s "$docs/$link" "$source_dir/$link" || fail "share/doc/tarvik/$link differs from $link"
done <<<"$links"

# The copyright file, in Debian's machine-readable form, carries the terms
# of LICENSE word for word.
copyright=$docs/copyright
[[ -f $copyright ]] || fail "share/doc/tarvik/copyright is not installed"
[[ $(head -n 1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
  fail "the copyright file does not begin with the machine-readable Format line"
grep -qx 'Copyright: 2026 The Tarvik kit developers' "$copyright" || fail "the copyright file names no copyright holder"
grep -qx 'Copyright (c) 2026 The Tarvik kit developers' "$source_dir/LICENSE" || fail "LICENSE names no copyright holder"
[[ $(grep -c '^License: Expat$' "$copyright") == 2 ]] ||
  fail "the copyright file does not give the Files paragraph the Expat (MIT) licence and its text"
# The stand-alone License paragraph's text, its continuation lines read back.
terms=$(awk '/^License: Expat$/ { n++; next } n == 2 && /^ / { print }' "$copyright" |
  sed -E 's/^ //; s/^\.$//')
cmp -s <(printf '%s\n' "$terms") <(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE") ||
  fail "the licence text in the copyright file differs from LICENSE"
echo "the install holds the programs, manual pages, examples, README with its pictures and the licence"
