#!/bin/sh
# The Windows build under Wine: start-up to the first prompt against a
# trivial .exe started the same way in the same run, and the console cells
# written per typed key. Usage: bench/windows_speed.sh [WINDOWS_BUILD_DIR] [RUNS]
set -e
build=$(cd "${1:-build-windows}" && pwd)
runs=${2:-20}
export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1
scratch=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
wineserver -p </dev/null >/dev/null 2>&1

# The floor: an .exe that prints a prompt and waits, as small as mingw makes one.
printf '#include <cstdio>\nint main() { std::fputs("File name? ", stdout); std::fflush(stdout); return std::getchar() == EOF; }\n' \
  > "$scratch/trivial.cpp"
x86_64-w64-mingw32-g++-posix -O2 -static "$scratch/trivial.cpp" -o "$scratch/trivial.exe"

# Milliseconds from the start until "File name?" is on standard output (a
# pipe), median of the runs; the program is then given its input's end.
python3 - "$runs" "$build/bin/tarvgen.exe" "$scratch/trivial.exe" <<'PY'
import os, subprocess, sys, time, statistics
runs = int(sys.argv[1])
def first_prompt(exe):
    start = time.monotonic()
    p = subprocess.Popen(["wine", exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    seen = b""
    while b"File name?" not in seen:
        chunk = os.read(p.stdout.fileno(), 4096)
        if not chunk:
            break
        seen += chunk
    took = (time.monotonic() - start) * 1000
    p.stdin.close(); p.wait()
    return took
for name, exe in (("tarvgen.exe", sys.argv[2]), ("trivial.exe", sys.argv[3])):
    first_prompt(exe)  # warm the caches once
    times = [first_prompt(exe) for _ in range(runs)]
    print(f"start-up to first prompt under Wine, {name}: median {statistics.median(times):.1f} ms "
          f"(min {min(times):.1f}, max {max(times):.1f}, {runs} runs)")
PY

# The console's cells per key, in a pseudo-terminal (Wine's console draws there).
if [ -x "$build/bin/console_cells.exe" ]; then
  script -qec "stty cols 80 rows 25 raw -echo; wine '$build/bin/console_cells.exe' 'Z:$scratch/cells.txt'" /dev/null \
    </dev/null >/dev/null 2>&1 || true
  cat "$scratch/cells.txt" 2>/dev/null || echo "console cells: not measured (no console)"
fi
