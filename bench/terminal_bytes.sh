#!/usr/bin/env bash
# Bytes and write calls that tarvgen sends to a terminal (start-up screen,
# typing, insertion and deletion before a line's tail, a paste, a scroll) and
# its start-up time against /bin/true, in a pseudo-terminal; then the
# renderer alone for the terminals terminfo describes (insert/delete
# character before a line's tail, a full repaint without background colour
# erase, 24-bit colour); the real program's blue screen under GNU screen's
# TERM values; and the time from Esc to the erased line with the kitty
# keyboard protocol and with the legacy lone ESC. Needs libvterm (the
# end-to-end tests' emulator); strace, where installed, counts the write calls.
# Usage: bench/terminal_bytes.sh [build-dir] [runs of the start-up and Esc timings]
set -euo pipefail
build=${1:-build}
runs=${2:-20}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" --target terminal_bytes > /dev/null
if [ ! -x "$build/bin/terminal_bytes" ]; then
  echo "terminal_bytes was not built: it needs the tests and libvterm (Debian: libvterm-dev)" >&2
  exit 1
fi
"$build/bin/terminal_bytes" "$runs"
