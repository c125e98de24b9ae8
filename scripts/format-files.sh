# Sourced by check-format.sh and format-tree.sh, from the source folder:
# which files follow .clang-format, and the clang-format that knows it.

# The C++ files that .clang-format covers, one a line.
format_files() {
  find support tarvgen tarvshelf tests fuzz bench tools -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) | LC_ALL=C sort
}

# Sets `format` to a clang-format 14, or stops: another version lays the
# same file out differently, and every file would seem to differ.
find_clang_format() {
  format=
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null 2>&1 &&
      "$candidate" --version | grep -q 'version 14\.'; then
      format=$candidate
      return 0
    fi
  done
  echo "$(basename "$0"): clang-format 14 not found (Debian 12: clang-format)" >&2
  exit 2
}
