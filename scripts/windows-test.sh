#!/bin/sh
# Runs the Windows build's tests under Wine: the unit tests (cross-built), then
# the scripted tests of the Linux build against the .exe files, then the zip
# (made and unpacked), then the console in a pseudo-terminal.
# Usage: windows-test.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR
# Every step has a time limit, so that a Wine that misbehaves fails the suite
# instead of hanging it.
set -e
windows_dir=$(cd "$1" && pwd)
linux_dir=$(cd "$2" && pwd)
export WINEPREFIX="$windows_dir/wine"
export WINEDEBUG=-all
# No Mono or Gecko prompts while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine refuses a prefix that another user owns (a checkout cloned as root).
unset WINEARCH

# A wineserver of our own for the suite, started with no limits inherited
# from a test (a file-size limit makes it crash), and stopped at the end.
wineserver -k 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== a fresh Wine prefix in $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  timeout 300 wineboot -i >/dev/null 2>&1 || { echo "wineboot failed or took too long"; exit 1; }
  wineserver -k 2>/dev/null || true
fi
ulimit -f unlimited 2>/dev/null || true
wineserver -p </dev/null >/dev/null 2>&1

echo "== unit tests under Wine"
timeout 300 wine "$windows_dir/tests/unit_tests.exe" --gtest_brief=1

if [ -x "$linux_dir/tests/scripted_tests_windows" ]; then
  echo "== scripted tests against the .exe files"
  timeout 600 "$linux_dir/tests/scripted_tests_windows" --gtest_brief=1
fi

# The zip as a Windows user unpacks it, its programs run from it.
echo "== the zip for Windows"
source_dir=$(cd "$(dirname "$0")/.." && pwd)
zip_file=$(cd "$source_dir" && sh scripts/windows-package.sh "$windows_dir" | tail -n 1)
timeout 300 bash "$source_dir/tests/release/windows_package_test.sh" "$zip_file" "$source_dir" </dev/null

if [ -x "$linux_dir/tests/wine_console_tests" ]; then
  echo "== the console under Wine in a pseudo-terminal"
  timeout 300 "$linux_dir/tests/wine_console_tests" --gtest_brief=1
fi
