#!/bin/sh
# The Windows build under Wine: start-up to the first prompt against a
# trivial .exe started the same way in the same run, the cost of one
# scripted command against the append floor (append_loop.exe: open, lock,
# write a line, close), and the console cells written per typed key.
# Usage: bench/windows_speed.sh [WINDOWS_BUILD_DIR] [RUNS] [COMMANDS]
set -e
build=$(cd "${1:-build-windows}" && pwd)
runs=${2:-20}
commands=${3:-5000}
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

# Microseconds per command: a script of COMMANDS cls lines through
# tarvgen.exe, less a script of none, so that the start costs nothing; the
# same for the floor, COMMANDS appends less none. Median of three runs each.
if [ -x "$build/bin/append_loop.exe" ]; then
  python3 - "$commands" "$build/bin/tarvgen.exe" "$build/bin/append_loop.exe" "$scratch" <<'PY'
import os, subprocess, sys, time, statistics
count, tarvgen, floor, scratch = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
def script(n):
    return ("OUT.BAS\n" + "cls\n" * n + "system\n").encode()
def timed(argv, given):
    for name in ("OUT.BAS", "OUT.BAK", "FLOOR.BAS"):
        try: os.remove(os.path.join(scratch, name))
        except FileNotFoundError: pass
    start = time.monotonic()
    subprocess.run(argv, input=given, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   cwd=scratch, check=True)
    return time.monotonic() - start
def per_command(run):
    return statistics.median((run(count) - run(0)) / count * 1e6 for _ in range(3))
generator = per_command(lambda n: timed(["wine", tarvgen], script(n)))
appends = per_command(lambda n: timed(["wine", floor, "FLOOR.BAS", str(n)], b""))
print(f"one scripted command under Wine ({count} commands): tarvgen.exe {generator:.0f} us, "
      f"open-lock-write-close {appends:.0f} us, ratio {generator / appends:.2f}")
PY
fi

# The console's cells per key, in a pseudo-terminal (Wine's console draws there).
if [ -x "$build/bin/console_cells.exe" ]; then
  script -qec "stty cols 80 rows 25 raw -echo; wine '$build/bin/console_cells.exe' 'Z:$scratch/cells.txt'" /dev/null \
    </dev/null >/dev/null 2>&1 || true
  cat "$scratch/cells.txt" 2>/dev/null || echo "console cells: not measured (no console)"
fi
