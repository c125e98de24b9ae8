#!/usr/bin/env bash
# The Windows zip, unpacked as a Windows user gets it: exactly the two
# programs, the README, the manual texts and the example files; every text
# plain ASCII with CR LF (what cmd's type and Notepad show), the manual
# texts with their Windows parts and no Linux-only ones, no name split over
# two lines; the .exe files without debug sections, and working: the
# generator takes a number form from a script, the librarian finds the
# example library through the zip's tvk.txt.
# Arguments: the zip, the source folder. Wine runs in $WINEPREFIX.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

zip_file=$1
source_dir=$2
need_program unzip unzip
need_program x86_64-w64-mingw32-objdump binutils-mingw-w64-x86-64
need_program wine wine
new_work_folder

version=$(sed -n 's/^project(tarvik VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
top=tarvik-$version-windows
expected="$top/
$top/HELLO.TVK
$top/README.txt
$top/tarvgen.exe
$top/tarvgen.txt
$top/tarvshelf.exe
$top/tarvshelf.txt
$top/tvk.txt
$top/walkthrough.txt"
listed=$(unzip -Z1 "$zip_file" | sort)
[[ $listed == "$expected" ]] || fail "the zip holds"$'\n'"$listed"$'\n'"instead of"$'\n'"$expected"

# Unpacked where Wine's drive C: is, so that C: names the folder when the
# programs are started in it.
drive_c=$WINEPREFIX/drive_c
unpacked=$drive_c/tarvik-package-test-$$
rm -rf "$unpacked"
trap 'rm -rf "$work" "$unpacked"' EXIT
mkdir -p "$unpacked"
unzip -q "$zip_file" -d "$unpacked"
folder=$unpacked/$top

# Plain Windows text: ASCII without control characters but CR LF, every
# line ended by CR LF, the last one included.
for text in README.txt tarvgen.txt tarvshelf.txt tvk.txt HELLO.TVK walkthrough.txt; do
  file=$folder/$text
  [[ -s $file ]] || fail "$text is empty"
  if LC_ALL=C grep -q -P '[^\x20-\x7e\r]' "$file"; then
    fail "$text holds a byte that is not plain ASCII text (a tab, U+2010, an escape): $(LC_ALL=C grep -n -m 3 -P '[^\x20-\x7e\r]' "$file" | cat -A)"
  fi
  if LC_ALL=C grep -q -P '\r(?!$)' "$file"; then fail "$text holds a carriage return inside a line"; fi
  if LC_ALL=C grep -q -v -P '\r$' "$file"; then fail "$text has a line that does not end with CR LF"; fi
  [[ $(tail -c 2 "$file" | od -An -c | tr -d ' ') == '\r\n' ]] || fail "$text does not end with CR LF"
done

cmp -s "$folder/HELLO.TVK" "$source_dir/examples/HELLO.TVK" || fail "HELLO.TVK differs from examples/HELLO.TVK"
[[ $(cat "$folder/tvk.txt") == $'C:*.TVK\r' ]] || fail "tvk.txt does not name C:*.TVK: $(cat -A "$folder/tvk.txt")"
cmp -s <(tr -d '\r' <"$folder/walkthrough.txt") "$source_dir/examples/walkthrough.txt" ||
  fail "walkthrough.txt is not examples/walkthrough.txt"

# The README is Windows' own, not the Linux Markdown.
readme=$(tr -d '\r' <"$folder/README.txt")
for want in "Explorer" "cmd" "PowerShell" "Windows Terminal" "QuickEdit" "Ctrl-C" \
  "tarvgen < walkthrough.txt > log.txt" "tvk.txt" "Version $version" "129" "CON, NUL"; do
  [[ $readme == *"$want"* ]] || fail "README.txt does not say \"$want\""
done
for unwanted in '```' '](' 'make run' 'apt-get' 'sudo'; do
  [[ $readme != *"$unwanted"* ]] || fail "README.txt holds \"$unwanted\", which is for Linux or Markdown"
done
if grep -q -E '^ *[$] ' <<<"$readme"; then fail "README.txt shows a Linux shell prompt"; fi

# The manual texts: the Windows parts, none of Linux's, every error message,
# and no word broken over two lines.
messages=$(grep -oE '^ *row\([a-z_]+, [0-9]+, "[^"]*"\)' "$source_dir/support/errors/error_numbers.h" |
  sed -E 's/^[^"]*"//; s/"\)$//')
[[ -n $messages ]] || fail "no error messages read from error_numbers.h"
for page in tarvgen tarvshelf; do
  text=$(tr -d '\r' <"$folder/$page.txt")
  whole=$(squeeze <<<"$text")
  for unwanted in SIGHUP SIGTERM nohup /usr/share "one drive" printf "at the top left of the terminal"; do
    [[ $whole != *"$unwanted"* ]] || fail "$page.txt holds the Linux text \"$unwanted\""
  done
  if grep -q -E '^ *[$] ' <<<"$text"; then fail "$page.txt shows a Linux shell prompt"; fi
  for want in "CON, NUL" "window of 80 x 24" "The console window was closed" "VERYLONG.NAM" "C:\\>cd"; do
    [[ $whole == *"$want"* ]] || fail "$page.txt lacks \"$want\""
  done
  # A text file, not a man page: no heading, no references to sections.
  [[ $(head -n 1 <<<"$text") == NAME ]] || fail "$page.txt does not begin with NAME: $(head -n 1 <<<"$text")"
  if grep -n -E '[a-z]\([0-9]\)|SEE ALSO' <<<"$text" >"$work/references"; then
    fail "$page.txt holds man page references: $(head -n 3 "$work/references")"
  fi
  while IFS= read -r message; do
    [[ $whole == *"$(squeeze <<<"$message")"* ]] || fail "$page.txt lacks the error message \"$message\""
  done <<<"$messages"
  if grep -n -E '[A-Za-z]-$' <<<"$text" >"$work/split"; then
    fail "$page.txt breaks words over two lines: $(head -n 3 "$work/split")"
  fi
done

for program in tarvgen tarvshelf; do
  exe=$folder/$program.exe
  x86_64-w64-mingw32-objdump -h "$exe" >"$work/sections" || fail "$program.exe is no Windows executable"
  if grep -q '\.debug' "$work/sections"; then
    fail "$program.exe keeps debug sections: $(grep -o '\.debug[a-z_]*' "$work/sections" | tr '\n' ' ')"
  fi
done

# Hidden files are Windows' own: attributes, not a leading point.
shelf=$(tr -d '\r' <"$folder/tarvshelf.txt" | squeeze)
[[ $shelf == *"system attribute"* ]] || fail "tarvshelf.txt does not say that system files never match"
[[ $shelf != *"beginning with a point"* ]] || fail "tarvshelf.txt calls hidden files names beginning with a point"

# The unpacked programs themselves: a number form through the generator, and
# the librarian's example setting, which finds the example library.
cd "$folder"
printf 'X.BAS\ngoto\n&H1F\nsystem\n' | timeout 60 wine tarvgen.exe >"$work/tarvgen.log" 2>&1 ||
  fail "the zip's tarvgen.exe failed: $(cat "$work/tarvgen.log")"
[[ $(tail -n 1 X.BAS) == $'Goto  31 \r' ]] || fail "tarvgen.exe wrote for &H1F: $(cat -A X.BAS)"
printf '2\n' | timeout 60 wine tarvshelf.exe >"$work/tarvshelf.log" 2>&1 ||
  fail "the zip's tarvshelf.exe failed: $(cat "$work/tarvshelf.log")"
grep -q -x 'HELLO.TVK' "$work/tarvshelf.log" ||
  fail "tarvshelf.exe with the zip's tvk.txt shows no HELLO.TVK:"$'\n'"$(cat "$work/tarvshelf.log")"
echo "the zip holds Windows text, the examples and stripped programs that work"
