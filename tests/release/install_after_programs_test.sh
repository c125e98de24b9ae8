#!/usr/bin/env bash
# `make run` builds only what `make programs` builds; `cmake --install` of
# that build folder then installs the programs and their manual pages, as
# the README says, without the rest of the build.
# Arguments: the source folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

source_dir=$1
need_program make make
new_work_folder
# A make of its own, not a part of the one that may run the tests.
unset MAKEFLAGS MFLAGS MAKELEVEL

make -C "$source_dir" programs BUILD_DIR="$work/build" JOBS=2 >"$work/make.log" 2>&1 ||
  fail "make programs failed:"$'\n'"$(tail -n 30 "$work/make.log")"
cmake --install "$work/build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install after make programs failed:"$'\n'"$(cat "$work/install.log")"

for program in tarvgen tarvshelf; do
  [[ -x $work/prefix/bin/$program ]] || fail "bin/$program is not installed"
  page=$work/prefix/share/man/man1/$program.1
  [[ -f $page.gz || -f $page ]] || fail "the manual page of $program is not installed"
done
echo "make programs, then cmake --install: the programs and their manual pages"
