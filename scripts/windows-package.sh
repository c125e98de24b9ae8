#!/bin/sh
# The Windows zip, for Windows users: the two .exe files stripped of their
# debug sections, a README of its own, the manual pages' Windows text and
# the example files. Every text file is plain ASCII with CR LF line ends,
# as Notepad and cmd's type show it.
# Usage: windows-package.sh WINDOWS_BUILD_DIR (run from the source folder)
set -e
build=$(cd "$1" && pwd)
version=$(sed -n 's/^project(tarvik VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")
[ -n "$strip" ] || strip=x86_64-w64-mingw32-strip
stage="$build/package/tarvik-$version-windows"
rm -rf "$build/package"
mkdir -p "$stage"

for program in tarvgen tarvshelf; do
  "$strip" --strip-all -o "$stage/$program.exe" "$build/bin/$program.exe"
done

crlf() { sed 's/\r*$/\r/'; }

# The pages formatted with their Windows text (register WN), in ASCII, with
# no hyphenation (a name split over two lines is no name) and no tabs. The
# man pages' own heading and footing lines (TARVGEN(1) ... TARVGEN(1)) are
# for man: a manual read in Notepad begins with its NAME and ends with its
# last section.
for page in tarvgen tarvshelf; do
  groff -man -Tascii -rWN=1 -rHY=0 -P-c -ww "docs/man/$page.1" >"$build/package/$page.raw" \
    2>"$build/package/$page.err"
  if [ -s "$build/package/$page.err" ]; then
    cat "$build/package/$page.err" >&2
    exit 1
  fi
  heading=$(echo "$page" | tr '[:lower:]' '[:upper:]')'(1)'
  col -bx <"$build/package/$page.raw" |
    awk -v heading="$heading" '
      { line[NR] = $0 }
      END {
        first = 1; last = NR
        if (index(line[first], heading) == 1) ++first
        if (last >= first && substr(line[last], length(line[last]) - length(heading) + 1) == heading) --last
        while (first <= last && line[first] == "") ++first
        while (last >= first && line[last] == "") --last
        for (i = first; i <= last; ++i) print line[i]
      }' | crlf >"$stage/$page.txt"
done

sed "s/@VERSION@/$version/" packaging/windows/README.txt | crlf >"$stage/README.txt"
cp examples/HELLO.TVK "$stage/"
# Linux's start folder is C:\; on Windows the example's folder is the
# current directory of drive C:, which C: alone names.
sed 's/^C:\\/C:/' examples/tvk.txt >"$stage/tvk.txt"
crlf <examples/walkthrough.txt >"$stage/walkthrough.txt"

zip_file="$build/tarvik-$version-windows.zip"
rm -f "$zip_file" "$build/package/"*.raw "$build/package/"*.err
(cd "$build/package" && zip -qrX "$zip_file" "tarvik-$version-windows")
echo "$zip_file"
