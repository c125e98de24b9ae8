#!/bin/sh
# Reformats, in place, exactly the files that scripts/check-format.sh
# checks, by .clang-format. Regions between "// clang-format off" and
# "// clang-format on" (hand-laid tables) stay as they are.
# Needs clang-format 14 (Debian 12: clang-format).
# Usage: scripts/format-tree.sh
set -eu
cd "$(dirname "$0")/.."
. scripts/format-files.sh
find_clang_format
format_files | xargs -r "$format" --style=file -i
