#!/bin/sh
# The Windows zip: the two .exe files, the README and the manual pages as
# plain text. Usage: windows-package.sh WINDOWS_BUILD_DIR
set -e
build=$(cd "$1" && pwd)
version=$(sed -n 's/^project(tarvik VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage="$build/package/tarvik-$version-windows"
rm -rf "$build/package"
mkdir -p "$stage"
cp "$build/bin/tarvgen.exe" "$build/bin/tarvshelf.exe" "$stage/"
# Text files with CR LF, as Notepad has always shown them.
for page in tarvgen tarvshelf; do
  groff -Tutf8 -man -P-c docs/man/$page.1 2>/dev/null | col -b | sed 's/$/\r/' > "$stage/$page.txt"
done
sed 's/$/\r/' README.md > "$stage/README.txt"
(cd "$build/package" && rm -f ../tarvik-$version-windows.zip && zip -qr ../tarvik-$version-windows.zip tarvik-$version-windows)
echo "$build/tarvik-$version-windows.zip"
