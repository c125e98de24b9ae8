#!/bin/sh
# Checks that the C++ files follow .clang-format: lists each file that
# clang-format would change, with the first places, and exits 1 if there is
# any. Changes nothing; scripts/format-tree.sh makes the changes.
# Needs clang-format 14 (Debian 12: clang-format).
# Usage: scripts/check-format.sh
set -eu
cd "$(dirname "$0")/.."
. scripts/format-files.sh
find_clang_format

# One run over all the files; each place it would change is an "error:".
status=0
report=$(format_files | xargs -r "$format" --style=file --dry-run --Werror 2>&1) || status=$?
differing=$(printf '%s\n' "$report" | sed -n 's/^\([^ :][^:]*\):[0-9]*:[0-9]*: error: .*clang-format-violations.*/\1/p' |
  sort -u | wc -l)
if [ "$differing" -gt 0 ]; then
  # The first few places of each file, not the thousands of a whole tree.
  printf '%s\n' "$report" | awk '
    /^[^ :][^:]*:[0-9]+:[0-9]+: error: / { file = substr($0, 1, index($0, ":") - 1) }
    { if (++lines[file] <= 12) print }' >&2
  echo "check-format: $differing file(s) differ from .clang-format" \
    "(scripts/format-tree.sh reformats them)" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  printf '%s\n' "$report" >&2
  echo "check-format: clang-format failed" >&2
  exit 2
fi
echo "check-format: every file follows .clang-format"
