#!/bin/sh
# Checks that the C++ files follow .clang-format: lists each file that
# clang-format would change, with the places, and exits 1 if there is any.
# Changes nothing. Needs clang-format 14 (Debian: clang-format).
# Usage: scripts/check-format.sh
set -eu
cd "$(dirname "$0")/.."

format=
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null 2>&1; then
    format=$candidate
    break
  fi
done
if [ -z "$format" ]; then
  echo "check-format: clang-format not found (Debian: clang-format)" >&2
  exit 2
fi

files=$(find support tarvgen tarvshelf tests fuzz bench tools -type f \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) | sort)
differing=0
for file in $files; do
  if ! "$format" --style=file --dry-run --Werror "$file" 2>/dev/null; then
    "$format" --style=file --dry-run "$file" 2>&1 | head -n 20 >&2
    differing=$((differing + 1))
  fi
done

if [ "$differing" -gt 0 ]; then
  echo "check-format: $differing file(s) differ from .clang-format" >&2
  exit 1
fi
echo "check-format: every file follows .clang-format"
