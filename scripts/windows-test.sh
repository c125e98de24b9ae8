#!/bin/sh
# Runs the Windows build's tests under Wine: the unit tests (cross-built), then
# the scripted tests of the Linux build against the .exe files.
# Usage: windows-test.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR
set -e
windows_dir=$(cd "$1" && pwd)
linux_dir=$(cd "$2" && pwd)
export WINEPREFIX="$windows_dir/wine"
export WINEDEBUG=-all
# No Mono or Gecko prompts while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
[ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1
# A wineserver of our own for the suite, started with no limits inherited
# from a test (a file-size limit makes it crash), and stopped at the end.
wineserver -k 2>/dev/null || true
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT

echo "== unit tests under Wine"
wine "$windows_dir/tests/unit_tests.exe" --gtest_brief=1

if [ -x "$linux_dir/tests/scripted_tests_windows" ]; then
  echo "== scripted tests against the .exe files"
  "$linux_dir/tests/scripted_tests_windows" --gtest_brief=1
fi

if [ -x "$linux_dir/tests/wine_console_tests" ]; then
  echo "== the console under Wine in a pseudo-terminal"
  "$linux_dir/tests/wine_console_tests" --gtest_brief=1
fi
