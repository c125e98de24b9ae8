#!/usr/bin/env bash
# The manual pages format without a single warning, in groff and in man,
# and carry the project's version.
# Arguments: the folder of the pages, the project version.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

pages=$1
version=$2

command -v groff >/dev/null 2>&1 || skip "groff is not installed (Debian package: groff-base)"
need_program man man-db
new_work_folder

for name in tarvgen tarvshelf; do
  page=$pages/$name.1
  [[ -f $page ]] || fail "$page is missing"

  if ! groff -man -ww -z "$page" >"$work/groff.out" 2>&1 || [[ -s $work/groff.out ]]; then
    fail "groff -man -ww -z $name.1 complains:"$'\n'"$(cat "$work/groff.out")"
  fi

  # The page goes in on standard input: as root, man reads files as its
  # own user, which may not see the source tree.
  if ! LC_ALL=C MANWIDTH=80 man --warnings -l - <"$page" >/dev/null 2>"$work/man.err" ||
    [[ -s $work/man.err ]]; then
    fail "man --warnings -l $name.1 complains:"$'\n'"$(cat "$work/man.err")"
  fi

  title=$(grep -m1 '^\.TH ' "$page") || fail "$name.1 has no .TH line"
  upper=$(tr '[:lower:]' '[:upper:]' <<<"$name")
  [[ $title == ".TH $upper 1 "* ]] || fail "$name.1: .TH does not name $upper in section 1: $title"
  [[ $title == *"\"tarvik $version\""* ]] || fail "$name.1: .TH does not carry \"tarvik $version\": $title"
done
echo "both manual pages format cleanly"
