#!/usr/bin/env bash
# `cmake --install` puts the programs, the manual pages, the examples and
# the README where a prefix expects them, unchanged.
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
echo "the install holds the programs, manual pages, examples and README"
